// The return codes of the matcher family.
#ifndef VORN_MATCHER_CODES_H
#define VORN_MATCHER_CODES_H

#include <cstdint>

namespace vorn {

// Names the results of the matcher calls, with explicit values because texts are looked up by
// number; 4 and 12 have texts but no name here.
enum MatcherCode : int32_t {
  kMtOk = 0,
  kMtNoMemory = 1,
  kMtNoRulesFile = 2,
  kMtSyntaxErrors = 3,
  kMtMessageFile = 5,
  kMtInvalidMatchKey = 6,
  kMtBadRecordSize = 7,
  kMtTooManyHandles = 8,
  kMtBadList = 9,
  kMtBadRules = 10,
  kMtBadControl = 11,
  kMtNoCandidates = 13,
  kMtBadResult = 14,
  kMtBadRecordNumber = 15,
  kMtNoSuchCandidate = 16,
  kMtListFull = 28,
};

}  // namespace vorn

#endif
