// The scoring pass of a dedupe run: each record's query finds the other
// records that share one of its blocking keys, and each unordered pair is
// scored once, with the record whose query found it first as the case; the
// pair counts for each key of that query that found it. A pass over a range
// of the records finds what an earlier record's query found by asking that
// query again.
#include <algorithm>
#include <string>

#include "pipeline/host/error.h"
#include "pipeline/link/link_run.h"

namespace vorn::pipeline {

// The records that record's keys find, ascending, less itself, at most
// max_candidates.
std::vector<FoundRecord> LinkRun::foundWith(uint32_t record) {
  size_t limit = static_cast<size_t>(config_.maxCandidates);
  std::vector<FoundRecord> found = blockRecords(referenceKeys_[record - 1], limit + 1, record);
  if (found.size() > limit) {
    found.resize(limit);
    ++counts_.casesCut;
  }
  return found;
}

bool LinkRun::isTruePair(long record, long other) const {
  return dedupeTruth_.isTrueRecords(record, other);
}

std::vector<ScoredPair> LinkRun::scorePairs(uint32_t record, const std::vector<FoundRecord> &others) {
  std::vector<ScoredPair> pairs;
  if (others.empty()) return pairs;
  caseKeys_.setRecord(dictName_, references_[record - 1]);
  matcher_->startCase(static_cast<int>(longestReference_));
  for (const FoundRecord &other : others) matcher_->add(references_[other.record - 1]);
  for (ScoredCandidate &scored : matcher_->rank(Matcher::kMaxCandidates, explaining_)) {
    const FoundRecord &found = others[static_cast<size_t>(scored.place)];
    long other = found.record;
    for (size_t b = 0; b < counts_.blocks.size() && b < 64; ++b)
      if ((found.keys & (uint64_t{1} << b)) != 0) ++counts_.blocks[b].candidatePairs;
    bool isLink = scored.weight >= cutoff_;
    pairs.push_back({record, other, scored.weight, isLink, definitionWeights(scored)});
    if (!isLink) continue;
    ++counts_.links;
    if (isTruePair(record, other)) ++counts_.trueLinks;
  }
  counts_.candidatePairs += static_cast<long>(pairs.size());
  return pairs;
}

// Whether the query of record found later, which then scored the pair;
// asked again, so not counted again.
bool LinkRun::foundByQueryOf(uint32_t record, uint32_t later) {
  LinkCounts counted = counts_;
  std::vector<FoundRecord> found = foundWith(record);
  counts_ = std::move(counted);
  return std::binary_search(found.begin(), found.end(), FoundRecord{later, 0},
                            [](const FoundRecord &a, const FoundRecord &b) { return a.record < b.record; });
}

void LinkRun::dedupeRecords(const std::function<void(const std::vector<ScoredPair> &)> &take) {
  dedupeRecords(1, records(), take);
}

// A pair with a record before first was scored at that record's turn, in
// another range, if its query found the pair.
void LinkRun::dedupeRecords(long first, long last, const std::function<void(const std::vector<ScoredPair> &)> &take) {
  if (first < 1 || last > static_cast<long>(references_.size()) || last < first - 1)
    failUsage(config_.path + ": records " + std::to_string(first) + " to " + std::to_string(last) +
              " are not among the " + std::to_string(references_.size()) + " records");
  ProgressPass pass(*progress_, "records paired");
  FoundPairs earlier(records());
  for (uint32_t record = static_cast<uint32_t>(first); record <= last; ++record) {
    std::vector<FoundRecord> others = earlier.newPairs(record, foundWith(record));
    std::erase_if(others, [&](const FoundRecord &other) {
      return other.record < first && foundByQueryOf(other.record, record);
    });
    std::vector<ScoredPair> pairs = scoreRecord(record, others);
    if (!pairs.empty()) take(pairs);
    pass.add();
  }
}

std::vector<ScoredPair> LinkRun::scoreRecord(uint32_t record, const std::vector<FoundRecord> &others) {
  ++counts_.inputRecords;
  return scorePairs(record, others);
}

}  // namespace vorn::pipeline
