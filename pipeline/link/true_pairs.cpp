// Reading the file of true pairs.
#include "pipeline/link/true_pairs.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "pipeline/files/delimited_reader.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {

// Collects the pairs in a set, so a pair repeated in the file counts once. Any other malformed
// line stops the run with its line number.
TruePairs readTruePairs(const std::string &path) {
  TruePairs pairs;
  LineReader reader(path);
  std::string line;
  while (reader.next(line)) {
    // Trimming first means that an indented # also starts a comment, and a line of blanks counts
    // as empty.
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    long input = 0;
    long reference = 0;
    char rest = '\0';
    // The third conversion is there to catch trailing text: "12 7" converts 2 values and passes,
    // "12 7 x" converts 3 and "12" only 1, and both fail. Record numbers start at 1, so 0 is
    // refused too.
    if (std::sscanf(line.c_str(), "%ld %ld %c", &input, &reference, &rest) != 2 || input < 1 || reference < 1)
      failInput(at(path, reader.lineNumber()) + "a true pair is two record numbers");
    pairs.insert({input, reference});
  }
  return pairs;
}

// Ids are compared as trimmed text, and columns after the second are ignored.
TrueIdPairs readTrueIdPairs(const std::string &path) {
  DelimitedReader reader(path);
  if (reader.columns().size() < 2)
    failInput(path + ": the true pairs need two columns, an input id and a reference id");
  TrueIdPairs pairs;
  DelimitedRecord record;
  while (reader.next(record)) pairs.insert({trim(record.fields[0]), trim(record.fields[1])});
  return pairs;
}

namespace {

bool namesLabels(const std::string &column) {
  std::string name = upperCase(trim(column));
  for (const char *label : {"ENTITY", "ENTITY_ID", "CLUSTER", "CLUSTER_ID", "LABEL"})
    if (name == label) return true;
  return false;
}

// Puts a pair in one fixed order, so that A,B and B,A become the same entry of pairs_.
std::pair<std::string, std::string> ordered(const std::string &id, const std::string &otherId) {
  return id < otherId ? std::make_pair(id, otherId) : std::make_pair(otherId, id);
}

// Packs an unordered pair into one hashable number, the smaller record in the upper 32 bits: (3,
// 2) and (2, 3) both give 2 * 2^32 + 3. Record numbers must fit in 32 bits to keep the pairs
// distinct.
uint64_t recordPair(long record, long other) {
  uint64_t low = static_cast<uint64_t>(std::min(record, other));
  uint64_t high = static_cast<uint64_t>(std::max(record, other));
  return low << 32 | high;
}

}  // namespace

DedupeTruth::DedupeTruth(const std::string &path, TruthKind kind) {
  DelimitedReader reader(path);
  if (reader.columns().size() < 2)
    failInput(path + ": the truth needs two columns: two ids of a true pair, or an id and its entity");
  // The header is looked at only under kFromHeader; an explicit kind wins whatever the second
  // column is called.
  byLabels_ = kind == TruthKind::kLabels || (kind == TruthKind::kFromHeader && namesLabels(reader.columns()[1]));
  if (byLabels_)
    readLabels(reader);
  else
    readPairs(reader);
}

void DedupeTruth::readPairs(DelimitedReader &reader) {
  DelimitedRecord record;
  while (reader.next(record)) {
    std::string id = trim(record.fields[0]);
    std::string otherId = trim(record.fields[1]);
    if (id == otherId)
      failInput(at(reader.name(), record.line) + "the true pair names the record \"" + id +
                "\" twice; a pair is two records");
    pairs_.insert(ordered(id, otherId));
  }
  // Counted from the set, after reversed and repeated pairs have merged. The count covers the
  // whole file, and bind does not lower it for ids the run lacks.
  pairCount_ = static_cast<long>(pairs_.size());
}

void DedupeTruth::readLabels(DelimitedReader &reader) {
  DelimitedRecord record;
  std::map<std::string, long> sizes;
  std::unordered_map<std::string, long> lines;
  while (reader.next(record)) {
    std::string id = trim(record.fields[0]);
    // The id is noted before the entity is looked at, so a second line for an id is an error even
    // when either label is empty.
    auto [seen, isNew] = lines.emplace(id, record.line);
    if (!isNew)
      failInput(at(reader.name(), record.line) + "the id \"" + id + "\" has a label on line " +
                std::to_string(seen->second) + " already; give each record one entity");
    std::string entity = trim(record.fields[1]);
    // A record with an empty label belongs to no entity, so it makes no pairs; without this, all
    // unlabelled records would count as one entity.
    if (entity.empty()) continue;
    entities_[id] = entity;
    ++sizes[entity];
  }
  // An entity of n records holds n(n - 1)/2 unordered pairs: 4 records give 6, a single record
  // none.
  for (const auto &[entity, size] : sizes) pairCount_ += size * (size - 1) / 2;
}

// Must run before isTrueRecords, which reads only what is filled here. Ids of the truth that no
// record has are passed over.
void DedupeTruth::bind(const std::vector<std::string> &ids) {
  std::unordered_map<std::string, long> records;
  // emplace keeps the first record of a repeated id, so in pairs mode a true pair refers to that
  // one.
  for (size_t at = 0; at < ids.size(); ++at) records.emplace(ids[at], static_cast<long>(at) + 1);
  if (!byLabels_) {
    for (const auto &[id, otherId] : pairs_) {
      auto one = records.find(id);
      auto other = records.find(otherId);
      if (one != records.end() && other != records.end()) recordPairs_.insert(recordPair(one->second, other->second));
    }
    return;
  }
  std::unordered_map<std::string, long> entityNumbers;
  entityOfRecord_.assign(ids.size() + 1, 0);
  for (size_t at = 0; at < ids.size(); ++at) {
    auto entity = entities_.find(ids[at]);
    if (entity == entities_.end()) continue;
    // Entities are numbered from 1 as they are first met, which leaves 0 for records without one.
    auto [number, isNew] = entityNumbers.emplace(entity->second, static_cast<long>(entityNumbers.size()) + 1);
    entityOfRecord_[at + 1] = number->second;
  }
}

bool DedupeTruth::isTrueRecords(long record, long other) const {
  if (!byLabels_) return recordPairs_.count(recordPair(record, other)) != 0;
  long entity = entityOfRecord_[static_cast<size_t>(record)];
  // Two records without an entity both hold 0, so the test for 0 keeps them from matching each
  // other.
  return entity != 0 && entity == entityOfRecord_[static_cast<size_t>(other)];
}

}  // namespace vorn::pipeline
