// The pairs earlier records' queries found, joining lists of them, and
// the records of each key value.
#include "pipeline/link/found_pairs.h"

#include <utility>

namespace vorn::pipeline {

std::vector<FoundRecord> FoundPairs::take(uint32_t record) {
  std::vector<FoundRecord> earlier;
  earlier.swap(found_[record - 1]);
  return earlier;
}

std::vector<FoundRecord> joined(const std::vector<FoundRecord> &one, const std::vector<FoundRecord> &other) {
  std::vector<FoundRecord> both;
  both.reserve(one.size() + other.size());
  size_t a = 0;
  size_t b = 0;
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

ValueCounts countValues(const std::vector<std::vector<std::string>> &recordKeys, size_t keyCount) {
  ValueCounts counts(keyCount);
  for (const std::vector<std::string> &keys : recordKeys)
    for (size_t b = 0; b < keys.size(); ++b)
      if (!keys[b].empty()) ++counts[b][keys[b]];
  return counts;
}

}  // namespace vorn::pipeline
