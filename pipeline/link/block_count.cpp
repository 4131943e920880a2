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

}  // namespace

// The records key b finds, ascending, with its bit; cut at limit.
std::vector<FoundRecord> LinkRun::foundByKey(size_t b, const std::string &key, size_t limit, bool &cut,
                                             bool &skipped) const {
  std::vector<FoundRecord> found;
  for (uint32_t record : keyBlock(b, key, limit + 1, skipped)) found.push_back({record, uint64_t{1} << b});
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

// A key whose block is larger than max_block is skipped, as a link skips it.
void LinkRun::countInputBlocks(BlockReport &report) {
  readInput();
  ProgressPass pass(*progress_, "input records counted");
  size_t limit = static_cast<size_t>(config_.maxCandidates);
  for (const StandardRecord &record : inputs_) {
    const std::vector<std::string> &keys = record.keys;
    std::vector<FoundRecord> found;
    for (size_t b = 0; b < keys.size(); ++b) {
      if (keys[b].empty()) continue;
      bool cut = false;
      bool skipped = false;
      found = joined(found, foundByKey(b, keys[b], limit, cut, skipped));
      if (cut) ++report.keys[b].recordsCut;
      if (skipped) ++report.keys[b].recordsSkipped;
    }
    countFound(found, [&](uint32_t reference) {
      if (!feed_) return truth_.count({record.number, reference}) != 0;
      return truthIds_.count({record.id, referenceIds_[reference - 1]}) != 0;
    }, report);
    pass.add();
  }
  report.inputRecords = static_cast<long>(inputs_.size());
  for (size_t b = 0; b < report.keys.size(); ++b) {
    report.keys[b].inputValues = static_cast<long>(inputValues_[b].size());
    report.keys[b].referenceValues = static_cast<long>(referenceValues_[b].size());
    report.keys[b].largest = largestBlocks(referenceValues_[b], &inputValues_[b]);
  }
}

// Each unordered pair counts once, at the later record's turn, with the
// keys that found it from either side.
void LinkRun::countDedupeBlocks(BlockReport &report) {
  std::vector<KeyCuts> cuts(config_.blocks.size());
  pairByKeys([&](uint32_t record, const std::vector<FoundRecord> &before) {
    countFound(before, [&](uint32_t other) { return isTruePair(record, other); }, report);
  }, cuts);
  const ValueCounts &values = referenceValues_;
  for (size_t b = 0; b < report.keys.size(); ++b) {
    report.keys[b].recordsCut = cuts[b].recordsCut;
    report.keys[b].recordsSkipped = cuts[b].recordsSkipped;
    report.keys[b].referenceValues = static_cast<long>(values[b].size());
    report.keys[b].largest = largestBlocks(values[b], nullptr);
  }
}

BlockReport LinkRun::countBlocks(bool judging) {
  if (config_.blocks.size() > kMostKeys)
    failUsage(config_.path + ": --blocks counts at most 64 blocking keys; this configuration has " +
              std::to_string(config_.blocks.size()));
  countKeptValues();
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
