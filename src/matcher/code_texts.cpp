// The texts of the matcher family's return codes.
#include "frame/export.h"
#include "frame/text.h"
#include "vorn/matcher.h"

namespace vorn {
namespace {

// Turns a return code into its text, using the code as the index into a table. The order of the
// entries is therefore part of the interface: inserting one in the middle would shift the text of
// each later code.
const char *const kCodeTexts[] = {
    "",
    "No memory Available",
    "Unable to find rules file",
    "Critical syntax errors have occurred",
    "Warning errors have been written to the message file",
    "Message file could not be opened or no space to write it",
    "Invalid match key",
    "Record size is invalid",
    "The maximum number of handles has been exceeded",
    "The handle to the candidate list is invalid",
    "The handle to the rules is invalid",
    "The handle to the match control block is invalid",
    "Multiple best candidates found",
    "No records in candidate list",
    "Invalid handle or maximum number of cases exceeded",
    "Record number invalid",
    "The candidate record could not be found",
    "A field in the field list is undefined",
    "The field list is invalid",
    "The value list is invalid",
    "The weight ranges are invalid",
    "No CUTOFF statement specified by application",
    "Btree open failure",
    "Unable to get first Btree value",
    "No match variables found",
    "Frequency file open failure",
    "Frequency file read failure",
    "Record count file open failure",
};

// Taken from the table itself, so that an added text widens the range check below.
constexpr int32_t kCodeCount = sizeof kCodeTexts / sizeof kCodeTexts[0];
// Passed to copyText as the size of the caller's buffer, so callers have to provide that many
// bytes.
constexpr size_t kCodeTextSize = 65;

}  // namespace
}  // namespace vorn

VORN_API void VORN_mtQueryCodeEnum(int32_t code, char *buffer) {
  if (buffer == nullptr) return;
  // Code 7 gives "Record size is invalid"; negative codes and those past the table get the
  // fallback text instead of an index outside it.
  const char *text = code >= 0 && code < vorn::kCodeCount ? vorn::kCodeTexts[code] : "Return code undefined";
  vorn::copyText(buffer, vorn::kCodeTextSize, text);
}
