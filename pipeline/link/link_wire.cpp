// Writing and reading the records that link workers hand back.
#include "pipeline/link/link_wire.h"

namespace vorn::pipeline {
namespace {

// Turns link results into a flat run of numbers and texts and back, so that a worker's output can
// be read by the parent. Nothing in the run names a field, so each read function must take the
// fields in the order its write function put them; a field added to one side only shifts all that
// follow. Lists go behind their count, which lets several records stand one after another in a
// block and be read until its end.
void writeCandidates(const std::vector<LinkedRecord::Candidate> &candidates, WireWriter &writer) {
  writer.number(static_cast<int64_t>(candidates.size()));
  for (const LinkedRecord::Candidate &candidate : candidates)
    writer.number(candidate.reference)
        .number(candidate.weight)
        .number(candidate.isLink)
        .number(candidate.taken)
        .text(candidate.referenceId)
        .numbers(candidate.definitionWeights);
}

std::vector<LinkedRecord::Candidate> readCandidates(WireReader &reader) {
  std::vector<LinkedRecord::Candidate> candidates(reader.count());
  for (LinkedRecord::Candidate &candidate : candidates) {
    candidate.reference = reader.number();
    candidate.weight = static_cast<int>(reader.number());
    candidate.isLink = reader.number() != 0;
    candidate.taken = reader.number() != 0;
    candidate.referenceId = reader.text();
    candidate.definitionWeights = reader.numbers();
  }
  return candidates;
}

}  // namespace

void writeStandard(const StandardRecord &record, std::string &out) {
  WireWriter(out).number(record.number).text(record.id).text(record.text).texts(record.keys);
}

StandardRecord readStandard(WireReader &reader) {
  StandardRecord record;
  record.number = reader.number();
  record.id = reader.text();
  record.text = reader.text();
  record.keys = reader.texts();
  return record;
}

void writeLinked(const LinkedRecord &linked, std::string &out) {
  WireWriter writer(out);
  writer.number(linked.input).text(linked.inputId).number(linked.tie).text(linked.caseText);
  // Both lists are written even when empty: a count of 0 holds the place of scored, so the next
  // record starts where readLinked stops.
  writeCandidates(linked.candidates, writer);
  writeCandidates(linked.scored, writer);
}

LinkedRecord readLinked(WireReader &reader) {
  LinkedRecord linked;
  linked.input = reader.number();
  linked.inputId = reader.text();
  linked.tie = reader.number() != 0;
  linked.caseText = reader.text();
  linked.candidates = readCandidates(reader);
  linked.scored = readCandidates(reader);
  return linked;
}

void writeFound(const std::vector<FoundRecord> &found, std::string &out) {
  WireWriter writer(out);
  // A record that found nothing still writes its 0. queryInWorkers steps on by one wanted record
  // per list read, so leaving it out would give later lists to the wrong records.
  writer.number(static_cast<int64_t>(found.size()));
  for (const FoundRecord &record : found) writer.number(record.record).number(static_cast<int64_t>(record.keys));
}

std::vector<FoundRecord> readFound(WireReader &reader) {
  std::vector<FoundRecord> found(reader.count());
  for (FoundRecord &record : found) {
    record.record = static_cast<uint32_t>(reader.number());
    // Undoes the signed cast in writeFound: a mask with its top bit set travels as a negative
    // number and comes back with the same bits.
    record.keys = static_cast<uint64_t>(reader.number());
  }
  return found;
}

void writePairs(const std::vector<ScoredPair> &pairs, std::string &out) {
  WireWriter writer(out);
  writer.number(static_cast<int64_t>(pairs.size()));
  for (const ScoredPair &pair : pairs)
    writer.number(pair.first).number(pair.second).number(pair.weight).number(pair.isLink).numbers(pair.definitionWeights);
}

std::vector<ScoredPair> readPairs(WireReader &reader) {
  std::vector<ScoredPair> pairs(reader.count());
  for (ScoredPair &pair : pairs) {
    // The order of first and second matters, since the pair was scored with first as the case.
    pair.first = reader.number();
    pair.second = reader.number();
    pair.weight = static_cast<int>(reader.number());
    pair.isLink = reader.number() != 0;
    pair.definitionWeights = reader.numbers();
  }
  return pairs;
}

}  // namespace vorn::pipeline
