// The return codes of the matcher family under the short names the library
// uses; numbers and texts are those of VORN_MT_CODES.
#ifndef VORN_MATCHER_CODES_H
#define VORN_MATCHER_CODES_H

#include <cstdint>

#include "vorn/matcher.h"

namespace vorn {

enum MatcherCode : int32_t {
  kMtOk = VORN_MT_OK,
  kMtNoMemory = VORN_MT_NO_MEMORY,
  kMtNoRulesFile = VORN_MT_NO_RULES_FILE,
  kMtSyntaxErrors = VORN_MT_SYNTAX_ERRORS,
  kMtMessageFile = VORN_MT_MESSAGE_FILE,
  kMtInvalidMatchKey = VORN_MT_INVALID_MATCH_KEY,
  kMtBadRecordSize = VORN_MT_BAD_RECORD_SIZE,
  kMtTooManyHandles = VORN_MT_TOO_MANY_HANDLES,
  kMtBadList = VORN_MT_BAD_LIST,
  kMtBadRules = VORN_MT_BAD_RULES,
  kMtBadControl = VORN_MT_BAD_CONTROL,
  kMtNoCandidates = VORN_MT_NO_CANDIDATES,
  kMtBadResult = VORN_MT_BAD_RESULT,
  kMtBadRecordNumber = VORN_MT_BAD_RECORD_NUMBER,
  kMtNoSuchCandidate = VORN_MT_NO_SUCH_CANDIDATE,
  kMtListFull = VORN_MT_LIST_FULL,
  kMtNoSuchDefinition = VORN_MT_NO_SUCH_DEFINITION,
};

// The text of a matcher code into buffer (kCodeTextSize bytes).
void mtCodeText(int32_t code, char *buffer);

}  // namespace vorn

#endif
