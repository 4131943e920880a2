// The scoring pass of a dedupe run: each record's query finds the other
// records that share one of its blocking keys, and each unordered pair is
// scored once, with the record whose query found it first as the case.
#include <algorithm>

#include "pipeline/link/link_run.h"

namespace vorn::pipeline {

// The records that record's keys find, ascending, less itself, at most limit.
std::vector<FoundRecord> LinkRun::foundWith(uint32_t record, size_t limit) {
  KeyQuery query = candidateQuery(referenceKeys_[record - 1]);
  std::vector<FoundRecord> found;
  if (query.empty()) return found;
  for (uint32_t other : indexes_[0]->query(query, config_.fuzzyThreshold, limit + 2))
    if (other != record) found.push_back({other, 1});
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
  caseKeys_.setRecord(dictName_, references_[record - 1]);
  matcher_->startCase(static_cast<int>(longestReference_));
  for (const FoundRecord &other : others) matcher_->add(references_[other.record - 1]);
  std::vector<ScoredPair> pairs;
  for (ScoredCandidate &scored : matcher_->rank(Matcher::kMaxCandidates, explaining_)) {
    long other = others[static_cast<size_t>(scored.place)].record;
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
  size_t limit = static_cast<size_t>(config_.maxCandidates);
  uint32_t records = static_cast<uint32_t>(references_.size());
  FoundPairs earlier(records);
  for (uint32_t record = 1; record <= records; ++record) {
    std::vector<FoundRecord> scoredBefore = earlier.take(record);
    std::vector<FoundRecord> others;
    for (const FoundRecord &other : foundWith(record, limit)) {
      bool isNew = other.record > record ||
                   !std::binary_search(scoredBefore.begin(), scoredBefore.end(), other,
                                       [](const FoundRecord &a, const FoundRecord &b) { return a.record < b.record; });
      if (!isNew) continue;
      others.push_back(other);
      if (other.record > record) earlier.note(record, other.record, 1);
    }
    if (!others.empty()) take(scorePairs(record, others));
    pass.add();
  }
  counts_.inputRecords = records;
}

}  // namespace vorn::pipeline
