// Fuzzy key terms: the similarity score of two keys and the expansion of a
// flagged term into an OR of the stored keys that resemble it.
#ifndef VORN_INDEX_QUERY_FUZZY_TERMS_H
#define VORN_INDEX_QUERY_FUZZY_TERMS_H

#include "index/query/program.h"
#include "vorn/index.h"

namespace vorn {

constexpr float kBestScore = 900.0f;

// A similarity of 0 to 900: 900 for texts equal without regard to case.
float similarityScore(const char *a, const char *b);

// Expands the flagged key term that the program's last item holds, looking
// in its index for candidates that score at least threshold.  False when
// memory runs out.
bool expandFuzzyTerm(SegmentStack *stack, float threshold, VORN_FuzzyFn callback);

}  // namespace vorn

#endif
