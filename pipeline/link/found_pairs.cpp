// The pairs earlier records' queries found, and joining lists of them.
#include "pipeline/link/found_pairs.h"

#include <utility>

namespace vorn::pipeline {

std::vector<FoundRecord> FoundPairs::take(uint32_t record) {
  std::vector<FoundRecord> earlier;
  // The swap leaves the slot empty, so a second take of the same record gives nothing. Records
  // count from 1.
  earlier.swap(found_[record - 1]);
  return earlier;
}

std::vector<FoundRecord> joined(const std::vector<FoundRecord> &one, const std::vector<FoundRecord> &other) {
  std::vector<FoundRecord> both;
  both.reserve(one.size() + other.size());
  size_t a = 0;
  size_t b = 0;
  // Both lists must be ascending without repeats: records 1, 4 and 4, 6 give 1, 4, 6, with 4
  // holding the key bits of both.
  while (a < one.size() || b < other.size()) {
    if (b == other.size() || (a < one.size() && one[a].record < other[b].record)) {
      both.push_back(one[a++]);
    } else if (a == one.size() || other[b].record < one[a].record) {
      both.push_back(other[b++]);
    } else {
      both.push_back({one[a].record, one[a].keys | other[b].keys});
      ++a;
      ++b;
    }
  }
  return both;
}

}  // namespace vorn::pipeline
