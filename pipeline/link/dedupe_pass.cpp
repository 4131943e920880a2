// The scoring pass of a dedupe run: each record's query finds the other
// records that share one of its blocking keys, and each unordered pair is
// scored once, with the record whose query found it first as the case; the
// pair counts for each key of that query that found it.
#include <algorithm>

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

void LinkRun::dedupeRecords(const std::function<void(const std::vector<ScoredPair> &)> &take) {
  ProgressPass pass(*progress_, "records paired");
  FoundPairs earlier(records());
  for (uint32_t record = 1; record <= records(); ++record) {
    std::vector<ScoredPair> pairs = scoreRecord(record, earlier.newPairs(record, foundWith(record)));
    if (!pairs.empty()) take(pairs);
    pass.add();
  }
}

std::vector<ScoredPair> LinkRun::scoreRecord(uint32_t record, const std::vector<FoundRecord> &others) {
  ++counts_.inputRecords;
  return scorePairs(record, others);
}

}  // namespace vorn::pipeline
