// The pairs of a dedupe run by the blocking keys that found them, without
// scoring (for the figures of the keys and for training): each key is
// queried apart, once for each key value, as the records of one value all
// ask the same.
#include <algorithm>

#include "pipeline/link/link_run.h"

namespace vorn::pipeline {
namespace {

// What one key value finds, kept for the records of that value that have
// not had their turn.
struct KeptFind {
  std::vector<FoundRecord> found;
  bool cut = false;
  bool skipped = false;
  long recordsLeft = 0;
};

}  // namespace

void LinkRun::pairByKeys(const std::function<void(uint32_t, const std::vector<FoundRecord> &)> &take,
                         std::vector<KeyCuts> &cuts) {
  ProgressPass pass(*progress_, "records");
  size_t limit = static_cast<size_t>(config_.maxCandidates);
  uint32_t records = static_cast<uint32_t>(references_.size());
  FoundPairs earlier(records);
  const ValueCounts &values = referenceValues_;
  std::vector<std::unordered_map<std::string, KeptFind>> kept(config_.blocks.size());
  for (uint32_t record = 1; record <= records; ++record) {
    const std::vector<std::string> &keys = referenceKeys_[record - 1];
    std::vector<FoundRecord> found;
    for (size_t b = 0; b < keys.size(); ++b) {
      if (keys[b].empty()) continue;
      auto [at, isNew] = kept[b].try_emplace(keys[b]);
      if (isNew) {
        at->second.found = foundByKey(b, keys[b], limit + 1, at->second.cut, at->second.skipped);
        at->second.recordsLeft = values[b].at(keys[b]);
      }
      if (at->second.skipped) ++cuts[b].recordsSkipped;
      bool cut = at->second.cut;
      std::vector<FoundRecord> byKey = at->second.found;
      if (--at->second.recordsLeft == 0) kept[b].erase(at);
      std::erase_if(byKey, [record](const FoundRecord &other) { return other.record == record; });
      if (byKey.size() > limit) {
        byKey.resize(limit);
        cut = true;
      }
      if (cut) ++cuts[b].recordsCut;
      found = joined(found, byKey);
    }
    std::vector<FoundRecord> before;
    for (const FoundRecord &other : found)
      if (other.record < record)
        before.push_back(other);
      else
        earlier.note(record, other.record, other.keys);
    take(record, joined(before, earlier.take(record)));
    pass.add();
  }
}

}  // namespace vorn::pipeline
