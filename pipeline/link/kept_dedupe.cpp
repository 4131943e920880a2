// The links of a kept index in dedupe mode brought up to date by a change.
#include "pipeline/link/kept_dedupe.h"

#include <algorithm>
#include <map>
#include <set>

#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/link/link_run.h"
#include "pipeline/link/parallel_link.h"

namespace vorn::pipeline {
namespace {

constexpr const char *kAfterSequence = "VORNA";

using RecordPair = std::pair<uint32_t, uint32_t>;  // the earlier record first

RecordPair pairOf(long one, long other) {
  auto a = static_cast<uint32_t>(one);
  auto b = static_cast<uint32_t>(other);
  return a < b ? RecordPair{a, b} : RecordPair{b, a};
}

bool holds(const std::vector<FoundRecord> &found, uint32_t record) {
  return std::binary_search(found.begin(), found.end(), FoundRecord{record, 0},
                            [](const FoundRecord &a, const FoundRecord &b) { return a.record < b.record; });
}

void countKeys(ValueCounts &counts, const std::vector<std::string> &keys, long step) {
  for (size_t b = 0; b < keys.size() && b < counts.size(); ++b)
    if (!keys[b].empty()) counts[b][keys[b]] += step;
}

bool anyIn(const std::vector<std::string> &values, const std::unordered_set<std::string> &set) {
  return std::any_of(values.begin(), values.end(), [&set](const std::string &value) { return set.count(value) != 0; });
}

}  // namespace

std::string afterSequenceName(size_t b) { return kAfterSequence + std::to_string(b + 1); }

KeptLinks linksOfPairs(size_t records, const std::vector<std::pair<long, long>> &links) {
  KeptLinks byRecord(records);
  for (const auto &[one, other] : links) {
    RecordPair pair = pairOf(one, other);
    byRecord[pair.second - 1].push_back(pair.first);
  }
  for (std::vector<uint32_t> &earlier : byRecord) std::sort(earlier.begin(), earlier.end());
  return byRecord;
}

Clusters keptClusters(const KeptRecords &records) {
  Clusters clusters;
  std::vector<size_t> nodes(records.records.size());
  for (size_t r = 0; r < records.records.size(); ++r)
    if (records.records[r].live) nodes[r] = clusters.add(records.records[r].id);
  for (size_t r = 0; r < records.records.size(); ++r)
    for (uint32_t earlier : records.records[r].links) clusters.join(nodes[r], nodes[earlier - 1]);
  return clusters;
}

// In dedupe mode the links depend on the scoring too: the rules (the
// comparisons, their weights and the missing values), the cutoff, and
// what bounds the queries.
std::string LinkRun::keptRunConfiguration() const {
  std::string text = keptConfiguration(*layout_);
  if (!isDedupe()) return text;
  text += "[scoring]\n" + readWholeFile(config_.rules);
  text += "cutoff " + std::to_string(cutoff_) + "\nmax_block " + std::to_string(config_.maxBlock) +
          "\nmax_candidates " + std::to_string(config_.maxCandidates) + "\nfuzzy_threshold " +
          std::to_string(config_.fuzzyThreshold) + "\nfuzzy";
  for (const BlockingKey &block : config_.blocks) text += block.fuzzy ? " 1" : " 0";
  return text + "\n";
}

void LinkRun::takeKeptChange(const KeptDedupeChange &change) {
  for (uint32_t number : change.removed) {
    std::vector<std::string> &keys = referenceKeys_[number - 1];
    countKeys(referenceValues_, keys, -1);
    keys.assign(keys.size(), std::string());
    references_[number - 1].clear();
  }
  for (const KeptRecord &record : change.added) {
    references_.push_back(record.text);
    referenceIds_.push_back(record.id);
    referenceKeys_.push_back(record.keys);
    countKeys(referenceValues_, record.keys, 1);
    longestReference_ = std::max(longestReference_, record.text.size());
  }
  counts_.referenceRecords = static_cast<long>(references_.size());
}

// An index file of the run's own, as a dedupe of the records builds it:
// each record's keys in the records' order. Its sequences take names of
// their own, for the library knows an open sequence by its name.
void LinkRun::indexRecordsAfterChange() {
  std::string path = folderOf(config_.catalogue) + "/after.xrf";
  std::string text = "FILE after.vix\n";
  for (size_t b = 0; b < config_.blocks.size(); ++b) text += "INDEX " + std::to_string(b + 1) + " " + afterSequenceName(b) + "\n";
  writeFile(path, text);
  afterCatalogue_ = std::make_unique<Catalogue>(path, "delete it and run vorn link again");
  for (size_t b = 0; b < config_.blocks.size(); ++b) {
    const BlockingKey &block = config_.blocks[b];
    indexes_.push_back(std::make_unique<IndexSequence>(*afterCatalogue_, afterSequenceName(b), IndexSequence::kReadWrite,
                                                       block.keyType, block.keyLength));
    indexes_.back()->recreate();
  }
  for (size_t r = 0; r < referenceKeys_.size(); ++r)
    for (size_t b = 0; b < referenceKeys_[r].size(); ++b)
      if (!referenceKeys_[r][b].empty()) indexes_[b]->insert(referenceKeys_[r][b], static_cast<uint32_t>(r + 1));
  for (const auto &index : indexes_) index->flush();
}

// Hands each fuzzy key's values of the live kept records to take, once.
void LinkRun::forEachFuzzyValue(const std::vector<bool> &live,
                                const std::function<void(size_t, const std::string &)> &take) const {
  for (size_t b = 0; b < config_.blocks.size(); ++b) {
    if (!config_.blocks[b].fuzzy) continue;
    std::unordered_set<std::string> seen;
    for (size_t r = 0; r < live.size(); ++r) {
      const std::string &key = referenceKeys_[r][b];
      if (live[r] && !key.empty() && seen.insert(key).second) take(b, key);
    }
  }
}

BucketChains LinkRun::chainsOfValues(const KeyValueSets &values) const {
  BucketChains chains(config_.blocks.size());
  for (size_t b = 0; b < config_.blocks.size(); ++b)
    if (config_.blocks[b].fuzzy)
      for (const std::string &value : values[b]) chains[b].insert(indexes_[b]->keyBucket(value));
  return chains;
}

std::vector<std::string> LinkRun::sortedExpansion(size_t b, const std::string &key) const {
  std::vector<std::string> taken = indexes_[b]->fuzzyExpansion(key, config_.fuzzyThreshold);
  std::sort(taken.begin(), taken.end());
  return taken;
}

// On the index before the change: the chains of the changed values, and
// what the fuzzy values in them take. A change whose changed values and
// changed chains reach more than the share for one dedupe of all the live
// records (each of which would cost its fuzzy values' expansions before
// and after, about what its query costs in one dedupe) expands none: it
// dedupes them all.
void LinkRun::scopeBeforeChange(KeptChangeScope &scope, const std::vector<bool> &keptLive) const {
  scope.changedBefore = chainsOfValues(scope.changed);
  KeyValueSets reached(config_.blocks.size());
  forEachFuzzyValue(keptLive, [&](size_t b, const std::string &key) {
    if (scope.changedBefore[b].count(indexes_[b]->keyBucket(key)) != 0) reached[b].insert(key);
  });
  size_t reachedRecords = 0;
  for (uint32_t r = 0; r < scope.kept; ++r) {
    const std::vector<std::string> &keys = referenceKeys_[r];
    bool reaches = false;
    for (size_t b = 0; b < keys.size() && !reaches; ++b)
      reaches = !keys[b].empty() && (scope.changed[b].count(keys[b]) != 0 || reached[b].count(keys[b]) != 0);
    reachedRecords += keptLive[r] && reaches;
  }
  size_t live = static_cast<size_t>(std::count(scope.live.begin(), scope.live.end(), true));
  scope.reachesMost = reachedRecords + (scope.live.size() - scope.kept) > wholeDedupeShare_ * live;
  scope.before.resize(config_.blocks.size());
  if (scope.reachesMost) return;
  for (size_t b = 0; b < reached.size(); ++b)
    for (const std::string &key : reached[b]) scope.before[b].emplace(key, sortedExpansion(b, key));
}

// On the index after it: the chains of the changed values and of every
// fuzzy value.
void LinkRun::scopeAfterChange(KeptChangeScope &scope, const std::vector<bool> &keptLive) const {
  scope.changedAfter = chainsOfValues(scope.changed);
  scope.chainsAfter.resize(config_.blocks.size());
  scope.after.resize(config_.blocks.size());
  forEachFuzzyValue(keptLive,
                    [&](size_t b, const std::string &key) { scope.chainsAfter[b][key] = indexes_[b]->keyBucket(key); });
}

const std::vector<std::string> &LinkRun::takenAfter(KeptChangeScope &scope, size_t b, const std::string &key) const {
  auto taken = scope.after[b].find(key);
  if (taken == scope.after[b].end()) taken = scope.after[b].emplace(key, sortedExpansion(b, key)).first;
  return taken->second;
}

// Whether the fuzzy value's stored keys taken differ after the change or
// hold a changed value. One whose chain held no changed value before the
// change but holds one after it (chains that a build joins) counts as
// differing.
bool LinkRun::fuzzyValueChanged(KeptChangeScope &scope, size_t b, const std::string &key) const {
  auto before = scope.before[b].find(key);
  bool changedAfter = scope.changedAfter[b].count(scope.chainsAfter[b].at(key)) != 0;
  if (before == scope.before[b].end()) return changedAfter;
  const std::vector<std::string> &taken = takenAfter(scope, b, key);
  return taken != before->second || anyIn(taken, scope.changed[b]);
}

// The kept records whose query may find otherwise (changed), then those
// whose query finds one of them; and the records added. A fuzzy value can
// take a value of those only where both are of one chain.
std::vector<bool> LinkRun::recordsToPairAgain(KeptChangeScope &scope) const {
  std::vector<bool> again(scope.live.size(), false);
  KeyValueSets valuesAgain(config_.blocks.size());
  for (uint32_t r = 0; r < scope.kept; ++r) {
    if (!scope.live[r]) continue;
    const std::vector<std::string> &keys = referenceKeys_[r];
    for (size_t b = 0; b < keys.size() && !again[r]; ++b) {
      if (keys[b].empty()) continue;
      again[r] = scope.changed[b].count(keys[b]) != 0 || (config_.blocks[b].fuzzy && fuzzyValueChanged(scope, b, keys[b]));
    }
    if (!again[r]) continue;
    for (size_t b = 0; b < keys.size(); ++b)
      if (!keys[b].empty()) valuesAgain[b].insert(keys[b]);
  }
  BucketChains chainsAgain(config_.blocks.size());
  for (size_t b = 0; b < config_.blocks.size(); ++b)
    if (config_.blocks[b].fuzzy)
      for (const std::string &value : valuesAgain[b]) chainsAgain[b].insert(scope.chainsAfter[b].at(value));
  std::vector<bool> finding = again;
  for (uint32_t r = 0; r < scope.kept; ++r) {
    if (!scope.live[r] || again[r]) continue;
    const std::vector<std::string> &keys = referenceKeys_[r];
    for (size_t b = 0; b < keys.size() && !finding[r]; ++b) {
      if (keys[b].empty()) continue;
      if (!config_.blocks[b].fuzzy)
        finding[r] = valuesAgain[b].count(keys[b]) != 0;
      else if (chainsAgain[b].count(scope.chainsAfter[b].at(keys[b])) != 0)
        finding[r] = anyIn(takenAfter(scope, b, keys[b]), valuesAgain[b]);
    }
  }
  std::fill(finding.begin() + scope.kept, finding.end(), true);
  return finding;
}

// The change's scope: the records live after it and the values it adds
// and removes.
KeptChangeScope LinkRun::scopeOfChange(const KeptDedupeChange &change) const {
  const KeptRecords &kept = kept_->records();
  KeptChangeScope scope;
  scope.kept = records();
  scope.changed.resize(config_.blocks.size());
  scope.live.assign(scope.kept + change.added.size(), true);
  for (uint32_t r = 0; r < scope.kept; ++r) scope.live[r] = kept.records[r].live;
  for (uint32_t number : change.removed) scope.live[number - 1] = false;
  for (uint32_t number : change.removed)
    for (size_t b = 0; b < scope.changed.size(); ++b) scope.changed[b].insert(referenceKeys_[number - 1][b]);
  for (const KeptRecord &record : change.added)
    for (size_t b = 0; b < scope.changed.size() && b < record.keys.size(); ++b) scope.changed[b].insert(record.keys[b]);
  for (std::unordered_set<std::string> &values : scope.changed) values.erase(std::string());
  return scope;
}

// A change that only adds, paired in this process, puts the new records'
// keys into the kept index opened for update, unflushed until the commit,
// and queries it: keys added in place give the index that a build of the
// same records gives. Workers cannot see keys unflushed, and a flush
// before the commit would outlive a change that dies: one paired in
// workers, and one that removes records (for the commit builds the kept
// index anew too), query an index built anew in the run's own file.
KeptRelink LinkRun::relinkKept(const KeptDedupeChange &change, int jobs,
                               const std::function<void(const std::vector<ScoredPair> &)> &take) {
  KeptChangeScope scope = scopeOfChange(change);
  std::vector<bool> keptLive(scope.live.begin(), scope.live.begin() + scope.kept);
  scopeBeforeChange(scope, keptLive);
  takeKeptChange(change);
  if (change.removed.empty() && jobs <= 1) {
    indexAddedKeys(scope.kept);
    KeptRelink relink = relinkAfterChange(scope, keptLive, jobs, take);
    relink.keysIndexed = true;
    return relink;
  }
  // The library holds one catalogue while any sequence is open: the kept
  // index is closed, unchanged, while the run's own file is open.
  closeIndexes();
  kept_->close();
  KeptRelink relink;
  try {
    indexRecordsAfterChange();
    relink = relinkAfterChange(scope, keptLive, jobs, take);
  } catch (...) {
    for (const auto &index : indexes_) index->abandon();
    indexes_.clear();
    afterCatalogue_.reset();
    throw;
  }
  closeIndexes();
  afterCatalogue_.reset();
  reopenKeptForUpdate();
  return relink;
}

void LinkRun::indexAddedKeys(uint32_t kept) {
  for (size_t r = kept; r < referenceKeys_.size(); ++r)
    for (size_t b = 0; b < referenceKeys_[r].size(); ++b)
      if (!referenceKeys_[r][b].empty()) indexes_[b]->insert(referenceKeys_[r][b], static_cast<uint32_t>(r + 1));
  for (const auto &index : indexes_) index->flushCache();
}

// The pairs of the records paired again are scored as the one dedupe
// scores them, at the turn of the record whose query finds the pair first.
// A link of the others, or one of theirs with a record paired again that
// one of theirs scores, stays while a query of its two records finds it.
// A change that reaches most records dedupes them all instead.
KeptRelink LinkRun::relinkAfterChange(KeptChangeScope &scope, const std::vector<bool> &keptLive, int jobs,
                                      const std::function<void(const std::vector<ScoredPair> &)> &take) {
  const KeptRecords &kept = kept_->records();
  KeptRelink relink;
  relink.live = static_cast<uint32_t>(std::count(scope.live.begin(), scope.live.end(), true));
  relink.wholeDedupeShare = wholeDedupeShare_;
  std::vector<bool> again;
  if (!scope.reachesMost) {
    scopeAfterChange(scope, keptLive);
    again = recordsToPairAgain(scope);
    relink.pairedAgain = static_cast<uint32_t>(std::count(again.begin(), again.end(), true));
  }
  if (scope.reachesMost || relink.pairedAgain > wholeDedupeShare_ * relink.live) {
    relink.wholeDedupe = true;
    relink.pairedAgain = relink.live;
    relink.links = dedupeAfterChange(scope.kept, jobs, take);
    return relink;
  }
  std::vector<std::vector<FoundRecord>> foundOf = queryInWorkers(*this, jobs, again);
  auto finds = [&](uint32_t record, uint32_t other) {
    return again[record - 1] ? holds(foundOf[record - 1], other) : foundByQueryOf(record, other);
  };
  auto othersOf = [&](uint32_t record) {
    std::vector<FoundRecord> others;
    for (const FoundRecord &other : foundOf[record - 1])
      if (other.record > record || !finds(other.record, record)) others.push_back(other);
    return others;
  };
  std::set<RecordPair> scored;
  std::set<RecordPair> linked;
  scoreInWorkers(*this, jobs, again, othersOf, [&](const std::vector<ScoredPair> &pairs) {
    std::vector<ScoredPair> withAdded;
    for (const ScoredPair &pair : pairs) {
      scored.insert(pairOf(pair.first, pair.second));
      if (pair.isLink) linked.insert(pairOf(pair.first, pair.second));
      if (std::max(pair.first, pair.second) > static_cast<long>(scope.kept)) withAdded.push_back(pair);
    }
    if (!withAdded.empty()) take(withAdded);
  });
  if (indexes_.empty()) reopenIndexesToRead();
  for (uint32_t later = 1; later <= scope.kept; ++later) {
    if (!scope.live[later - 1]) continue;
    for (uint32_t earlier : kept.records[later - 1].links) {
      if (!scope.live[earlier - 1] || scored.count({earlier, later}) != 0) continue;
      bool untouched = !again[earlier - 1] && !again[later - 1];
      if (untouched || finds(earlier, later) || finds(later, earlier)) linked.insert({earlier, later});
    }
  }
  relink.links.resize(records());
  for (const auto &[earlier, later] : linked) relink.links[later - 1].push_back(earlier);
  return relink;
}

// One dedupe of the records after the change (a removed one has no keys,
// and so no pairs): every link, and the pairs with a record added handed to
// take.
KeptLinks LinkRun::dedupeAfterChange(uint32_t kept, int jobs,
                                     const std::function<void(const std::vector<ScoredPair> &)> &take) {
  std::vector<std::pair<long, long>> links;
  dedupeInWorkers(*this, jobs, [&](const std::vector<ScoredPair> &pairs) {
    std::vector<ScoredPair> withAdded;
    for (const ScoredPair &pair : pairs) {
      if (pair.isLink) links.push_back({pair.first, pair.second});
      if (std::max(pair.first, pair.second) > static_cast<long>(kept)) withAdded.push_back(pair);
    }
    if (!withAdded.empty()) take(withAdded);
  });
  if (indexes_.empty()) reopenIndexesToRead();
  return linksOfPairs(records(), links);
}

void LinkRun::reopenKeptForUpdate() {
  for (const BlockingKey &block : config_.blocks)
    indexes_.push_back(std::make_unique<IndexSequence>(*catalogue_, block.index, IndexSequence::kReadWrite,
                                                       block.keyType, block.keyLength));
  kept_->open(*catalogue_, IndexSequence::kReadWrite);
}

}  // namespace vorn::pipeline
