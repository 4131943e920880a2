// The scoring pass of a dedupe run: each record's query finds the other
// records that share one of its blocking keys, and each unordered pair is
// scored once, with the record whose query found it first as the case.
// A pass over a range of the records (a share of them, on a worker) finds
// what an earlier record's query found by asking that query again.
#include <algorithm>
#include <string>

#include "pipeline/host/error.h"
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

// Whether the query of record found later, which then scored the pair;
// asked again, so not counted again.
bool LinkRun::foundByQueryOf(uint32_t record, uint32_t later, size_t limit) {
  long casesCut = counts_.casesCut;
  std::vector<FoundRecord> found = foundWith(record, limit);
  counts_.casesCut = casesCut;
  return std::binary_search(found.begin(), found.end(), FoundRecord{later, 0},
                            [](const FoundRecord &a, const FoundRecord &b) { return a.record < b.record; });
}

void LinkRun::dedupeRecords(const std::function<void(const std::vector<ScoredPair> &)> &take) {
  dedupeRecords(1, static_cast<long>(references_.size()), take);
}

void LinkRun::dedupeRecords(long first, long last, const std::function<void(const std::vector<ScoredPair> &)> &take) {
  if (first < 1 || last > static_cast<long>(references_.size()) || last < first - 1)
    failUsage(config_.path + ": records " + std::to_string(first) + " to " + std::to_string(last) +
              " are not among the " + std::to_string(references_.size()) + " records");
  ProgressPass pass(*progress_, "records paired");
  size_t limit = static_cast<size_t>(config_.maxCandidates);
  FoundPairs earlier(references_.size());
  for (uint32_t record = static_cast<uint32_t>(first); record <= last; ++record) {
    std::vector<FoundRecord> scoredBefore = earlier.take(record);
    std::vector<FoundRecord> others;
    for (const FoundRecord &other : foundWith(record, limit)) {
      bool isNew = other.record > record ||
                   (other.record >= first
                        ? !std::binary_search(scoredBefore.begin(), scoredBefore.end(), other,
                                              [](const FoundRecord &a, const FoundRecord &b) { return a.record < b.record; })
                        : !foundByQueryOf(other.record, record, limit));
      if (!isNew) continue;
      others.push_back(other);
      if (other.record > record && other.record <= last) earlier.note(record, other.record, 1);
    }
    if (!others.empty()) take(scorePairs(record, others));
    pass.add();
  }
  counts_.inputRecords = last - first + 1;
}

}  // namespace vorn::pipeline
