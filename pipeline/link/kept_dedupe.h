// A kept index in dedupe mode: each kept record carries its links, the
// earlier records it was linked to, and a change (records added, records
// removed) brings every record's links to what one dedupe of the records
// after the change, in their order, would find.
//
// A record's query depends on the index: the records of its key values,
// the stored keys a fuzzy term takes from its bucket page (which new keys
// can join, and a page split or a rebuild can take away), the counts that
// max_block weighs and the first records that max_candidates keeps. The
// records whose query may find otherwise are those with a key value that
// the change added or removed records of, or with a fuzzy key whose stored
// keys taken differ after the change or hold such a value. A change pairs
// again those records, the records added, and every record whose query
// finds one of the first (so that the record that scores a pair, the case,
// is the one that scores it in the one dedupe); the pairs of the others
// stay as they were. A change that only adds queries the kept index with
// the new keys added in place (as a build of the records would hold them);
// one that removes records, an index built in the run's own file from the
// records in their order, as a dedupe would build it.
#ifndef VORN_PIPELINE_LINK_KEPT_DEDUPE_H
#define VORN_PIPELINE_LINK_KEPT_DEDUPE_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pipeline/link/clusters.h"
#include "pipeline/link/reference_file.h"

namespace vorn::pipeline {

// A change of a kept index in dedupe mode.
struct KeptDedupeChange {
  std::vector<KeptRecord> added;  // they take the numbers after the kept records, in order
  std::vector<uint32_t> removed;  // the numbers of kept records
};

// By record number - 1 after a change: the earlier records each links to,
// ascending (none for a removed record).
using KeptLinks = std::vector<std::vector<uint32_t>>;

// By blocking key: a fuzzy key's values and the stored keys its term takes
// (empty maps for the other keys).
using FuzzyExpansions = std::vector<std::unordered_map<std::string, std::vector<std::string>>>;
// By blocking key: key values.
using KeyValueSets = std::vector<std::unordered_set<std::string>>;
// By blocking key: bucket chains, by their first page.
using BucketChains = std::vector<std::unordered_set<uint32_t>>;
// By blocking key: the bucket chain of each fuzzy value.
using ValueChains = std::vector<std::unordered_map<std::string, uint32_t>>;

// What decides the records a change pairs again. A fuzzy value's stored
// keys taken can differ only where its chain before the change, or after
// it, is one that a changed value hashes to: a split divides only the
// chain a key joins, and a build of other keys reshapes only the chains
// they hash to. The other values take what they took.
struct KeptChangeScope {
  uint32_t kept = 0;              // the records before the change
  std::vector<bool> live;         // by record number - 1 after it
  KeyValueSets changed;           // the values of the records added and removed
  BucketChains changedBefore;     // the chains they hash to before the change
  BucketChains changedAfter;      // and after it
  ValueChains chainsAfter;        // of the kept live records' fuzzy values
  FuzzyExpansions before;         // of the values whose chain is changed before
  FuzzyExpansions after;          // taken as needed
  bool reachesMost = false;       // the records it reaches pass the share for one dedupe of all
};

// What a change brings about: every record's links, the records it paired
// again, whether it paired them in one dedupe of all the live records, and
// whether the keys of the records added are in the kept index already.
struct KeptRelink {
  KeptLinks links;
  uint32_t pairedAgain = 0;
  uint32_t live = 0;
  bool wholeDedupe = false;
  double wholeDedupeShare = 0;  // past which it would
  bool keysIndexed = false;
};

// The name of the sequence of blocking key b in the index of the records
// after a change.
std::string afterSequenceName(size_t b);

// The links of a dedupe's pairs, by the later record of each.
KeptLinks linksOfPairs(size_t records, const std::vector<std::pair<long, long>> &links);
// The clusters of the live records of a kept index over their links.
Clusters keptClusters(const KeptRecords &records);

}  // namespace vorn::pipeline

#endif
