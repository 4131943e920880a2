// The texts of the standardizer's return codes, and the printing of the
// texts of the services it calls.
#include "standardizer/runtime/codes.h"

#include "frame/messages.h"
#include "tokenizer/tokenizer.h"
#include "vorn/matchkey.h"

namespace vorn {
namespace {

// Turns result codes into readable text. stanCodeText looks a runtime code up in a fixed table,
// while the two print functions fetch the text of a service's own code into a local buffer and
// write it with msgPrint. They keep no state of their own.
constexpr const char *kUndefined = "Return code undefined";
constexpr int kMatchKeyTextSize = 65;

// The index is the code, so the order must follow StanCode: kStanMkGet is 20 and finds "Error
// returned from VORN_mkGet" there. Slot 4 holds kUndefined because the enum has no code 4; without
// it the later texts would shift.
constexpr const char *kCodeTexts[] = {
    "",
    "invalid control block handle address",
    "error opening input file",
    "output file not specified or error opening it",
    kUndefined,
    "eof from VORNCB_Fgetc in getInput routine",
    "eof from VORNCB_Fgets in getInput routine",
    "eof (or error) from VORNCB_Fread in getInput routine",
    "more than max_size chars in input record set",
    "input file is empty",
    "number of records processed == TEST\n",
    "\n - end input -\n",
    "Error returned from tkTokenize",
    "Error returned from tkClassify",
    "Error returned from tkGetToken",
    "Error returned from tkGetN",
    "Error returned from tkFreeToken",
    "Error returned from tkInsertToken",
    "more than MAX_NUM_SUB_FIELDS contiguous alpha tokens\n",
    "Error returned from VORN_mkSet",
    "Error returned from VORN_mkGet",
    "Error returned from VORN_mkCopy",
    "Error returned from VORN_mkClear",
    "Error returned from VORN_mkFree",
    "VORN_mkAttrib failure",
    "Error from match key service - invalid field name",
    "Error returned from testValues",
    "Error returned from testConditions",
    "user variable in pat file not defined",
    "Incorrect number of items found",
    "End interactive input",
    "CONVERT: err from tblProx in compareConvertXXX",
    "Format table entries fewer than processes",
    "CONVERT: multi-token operand - use prior pat/action without EXIT",
    "facility not implemented",
    "malloc failure in buildOutputKeys",
};

constexpr int32_t kCodeCount = sizeof kCodeTexts / sizeof kCodeTexts[0];

}  // namespace

const char *stanCodeText(int32_t code) {
  // With 36 texts, codes -1 and 36 both give kUndefined, so callers never get null.
  return code >= 0 && code < kCodeCount ? kCodeTexts[code] : kUndefined;
}

void printMatchKeyText(int32_t matchKeyCode) {
  char text[kMatchKeyTextSize];
  // The call takes no size, so kMatchKeyTextSize must cover the longest text it writes.
  VORN_mkQueryCodeEnum(matchKeyCode, text);
  msgPrint("%s\n", text);
}

void printTokenizerText(int tokenizerCode) {
  char text[kTkCodeTextSize];
  tkCodeText(tokenizerCode, text, sizeof text);
  msgPrint("%s\n", text);
}

}  // namespace vorn
