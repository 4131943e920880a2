// The figures of the blocking keys (vorn link --blocks): each key is queried
// apart for each record, as a link's query would find its candidates, but
// nothing is scored.
#include <algorithm>
#include <unordered_map>

#include "pipeline/host/error.h"
#include "pipeline/link/link_run.h"
#include "pipeline/text/library_text.h"

namespace vorn::pipeline {
namespace {

constexpr size_t kMostKeys = 64;  // a bit each in FoundRecord::keys

using ValueCounts = std::vector<std::unordered_map<std::string, long>>;  // by key: records by value

ValueCounts countValues(const std::vector<std::vector<std::string>> &recordKeys, size_t keyCount) {
  ValueCounts counts(keyCount);
  for (const std::vector<std::string> &keys : recordKeys)
    for (size_t b = 0; b < keys.size(); ++b)
      if (!keys[b].empty()) ++counts[b][keys[b]];
  return counts;
}

std::vector<ValueBlock> largestBlocks(const std::unordered_map<std::string, long> &references,
                                      const std::unordered_map<std::string, long> *inputs) {
  std::vector<ValueBlock> blocks;
  for (const auto &[value, count] : references) {
    ValueBlock block = {fromLibraryText(value), 0, count, count * (count - 1) / 2};
    if (inputs != nullptr) {
      auto found = inputs->find(value);
      block.inputRecords = found == inputs->end() ? 0 : found->second;
      block.pairs = block.inputRecords * count;
    }
    blocks.push_back(std::move(block));
  }
  auto larger = [](const ValueBlock &a, const ValueBlock &b) {
    return a.pairs != b.pairs ? a.pairs > b.pairs : a.value < b.value;
  };
  size_t kept = std::min(blocks.size(), BlockReport::kLargestBlocks);
  std::partial_sort(blocks.begin(), blocks.begin() + static_cast<long>(kept), blocks.end(), larger);
  blocks.resize(kept);
  return blocks;
}

// What one key value finds, kept for the records of that value that have
// not had their turn: in a dedupe run every record of a value asks the same.
struct KeptFind {
  std::vector<FoundRecord> found;
  bool cut = false;
  long recordsLeft = 0;
};

}  // namespace

// The records key b finds, ascending, with its bit; cut at limit.
std::vector<FoundRecord> LinkRun::foundByKey(size_t b, const std::string &key, size_t limit, bool &cut) const {
  KeyQuery query;
  query.add(indexes_[b]->handle(), config_.blocks[b].index, key, config_.blocks[b].fuzzy);
  std::vector<FoundRecord> found;
  for (uint32_t record : indexes_[b]->query(query, config_.fuzzyThreshold, limit + 1))
    found.push_back({record, uint64_t{1} << b});
  cut = found.size() > limit;
  if (cut) found.resize(limit);
  return found;
}

// The pairs of one record with the records in found, each with the keys
// that found it.
void LinkRun::countFound(const std::vector<FoundRecord> &found, const std::function<bool(uint32_t)> &isTrue,
                         BlockReport &report) const {
  bool judging = report.hasTruth;
  report.pairs += static_cast<long>(found.size());
  for (const FoundRecord &other : found) {
    bool isTruePair = judging && isTrue(other.record);
    if (isTruePair) ++report.truePairs;
    for (size_t b = 0; b < report.keys.size(); ++b) {
      if ((other.keys & (uint64_t{1} << b)) == 0) continue;
      KeyFigures &key = report.keys[b];
      ++key.pairs;
      if (other.keys == (uint64_t{1} << b)) ++key.onlyPairs;
      if (isTruePair) ++key.truePairs;
    }
  }
}

void LinkRun::countInputBlocks(BlockReport &report) {
  startInputPass();
  ProgressPass pass(*progress_, "input records");
  ValueCounts inputValues(config_.blocks.size());
  RecordView view;
  std::string raw;
  size_t limit = static_cast<size_t>(config_.maxCandidates);
  while (nextRecord()) {
    viewRecord(view, raw);
    std::vector<std::string> keys = blockKeys(view);
    std::vector<FoundRecord> found;
    for (size_t b = 0; b < keys.size(); ++b) {
      if (keys[b].empty()) continue;
      ++inputValues[b][keys[b]];
      bool cut = false;
      found = joined(found, foundByKey(b, keys[b], limit, cut));
      if (cut) ++report.keys[b].recordsCut;
    }
    long input = standardizer_->recordNumber();
    countFound(found, [&](uint32_t reference) {
      if (!feed_) return truth_.count({input, reference}) != 0;
      return truthIds_.count({currentId_, referenceIds_[reference - 1]}) != 0;
    }, report);
    pass.add();
  }
  report.inputRecords = standardizer_->recordNumber();
  ValueCounts referenceValues = countValues(referenceKeys_, config_.blocks.size());
  for (size_t b = 0; b < report.keys.size(); ++b) {
    report.keys[b].inputValues = static_cast<long>(inputValues[b].size());
    report.keys[b].referenceValues = static_cast<long>(referenceValues[b].size());
    report.keys[b].largest = largestBlocks(referenceValues[b], &inputValues[b]);
  }
}

// Each unordered pair counts once, at the later record's turn, with the
// keys that found it from either side.
void LinkRun::countDedupeBlocks(BlockReport &report) {
  ProgressPass pass(*progress_, "records");
  size_t limit = static_cast<size_t>(config_.maxCandidates);
  uint32_t records = static_cast<uint32_t>(references_.size());
  FoundPairs earlier(records);
  ValueCounts values = countValues(referenceKeys_, config_.blocks.size());
  std::vector<std::unordered_map<std::string, KeptFind>> kept(config_.blocks.size());
  for (uint32_t record = 1; record <= records; ++record) {
    const std::vector<std::string> &keys = referenceKeys_[record - 1];
    std::vector<FoundRecord> found;
    for (size_t b = 0; b < keys.size(); ++b) {
      if (keys[b].empty()) continue;
      auto [at, isNew] = kept[b].try_emplace(keys[b]);
      if (isNew) {
        at->second.found = foundByKey(b, keys[b], limit + 1, at->second.cut);
        at->second.recordsLeft = values[b][keys[b]];
      }
      bool cut = at->second.cut;
      std::vector<FoundRecord> byKey = at->second.found;
      if (--at->second.recordsLeft == 0) kept[b].erase(at);
      std::erase_if(byKey, [record](const FoundRecord &other) { return other.record == record; });
      if (byKey.size() > limit) {
        byKey.resize(limit);
        cut = true;
      }
      if (cut) ++report.keys[b].recordsCut;
      found = joined(found, byKey);
    }
    std::vector<FoundRecord> before;
    for (const FoundRecord &other : found)
      if (other.record < record)
        before.push_back(other);
      else
        earlier.note(record, other.record, other.keys);
    countFound(joined(before, earlier.take(record)), [&](uint32_t other) { return isTruePair(record, other); },
               report);
    pass.add();
  }
  for (size_t b = 0; b < report.keys.size(); ++b) {
    report.keys[b].referenceValues = static_cast<long>(values[b].size());
    report.keys[b].largest = largestBlocks(values[b], nullptr);
  }
}

BlockReport LinkRun::countBlocks(bool judging) {
  if (config_.blocks.size() > kMostKeys)
    failUsage(config_.path + ": --blocks counts at most 64 blocking keys; this configuration has " +
              std::to_string(config_.blocks.size()));
  BlockReport report;
  report.dedupe = isDedupe();
  report.hasTruth = judging;
  for (const BlockingKey &block : config_.blocks) {
    report.keys.emplace_back();
    report.keys.back().name = block.index;
  }
  if (report.dedupe)
    countDedupeBlocks(report);
  else
    countInputBlocks(report);
  report.referenceRecords = static_cast<long>(references_.size());
  return report;
}

}  // namespace vorn::pipeline
