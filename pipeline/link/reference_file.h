// The file of a kept reference: the standardized reference records that a
// link run indexed, beside the index of their blocking keys, so that later
// runs (other processes, other machines sharing the folder) link records
// against them without standardizing the reference again.
//
// A kept reference (a kept index) is a folder of these files:
//   reference.xrf      the catalogue: FILE reference.vix, an INDEX line per
//                      blocking key, as the configuration names them, and
//                      INDEX VORNKEPT, the state sequence
//   reference.vix      the index file, the blocking keys' sequences, whose
//                      pointers are the records' numbers (from 1) below,
//                      and the state sequence, whose one key GENERATION
//                      holds the generation of the index's last change
//   reference.vrr      the base file of the records, which names the
//                      generation it belongs to
//   reference.vrl      the change log: the changes since the base file, one
//                      entry each, which an open applies to the base's
//                      records up to the index's generation
//   reference.vrr-new  while a build or a compaction runs: the records
//                      after it, written before the index is put in place
//                      and renamed over reference.vrr after it
//                      (kept_index.h)
//
// Every integer is unsigned and little-endian, and every checksum FNV-1a
// (64 bits). A record, in both files:
//   1 byte   1 a live record, 0 one removed (its number stays taken; its
//            record and keys are empty)
//   4 bytes  the id's length, then the id (UTF-8)
//   4 bytes  the record's length, then the record (Windows-1252): the case
//            record, the key string of the processes then the pass-through
//            block
//   K times  4 bytes: a key's length, then the key as indexed (empty: the
//            record has none)
//   4 bytes  L, then L times 4 bytes: the numbers of the earlier records it
//            was linked to (dedupe mode)
//
// reference.vrr:
//   offset 0   8 bytes  "VORNREF2": the format, version 2
//          8   4 bytes  C, the length of the configuration text
//         12   C bytes  the configuration text (UTF-8): what the records
//                       and keys were made under (keptConfiguration), and
//                       what a run that opens the reference must derive
//              4 bytes  the generation of the index it belongs to
//              4 bytes  K, the blocking keys of each record
//              4 bytes  N, the number of records
//              N times  a record, numbers 1 to N
//              8 bytes  the checksum of every byte before it
// Nothing follows the checksum.
//
// reference.vrl:
//   offset 0   8 bytes  "VORNLOG1": the format, version 1
//          8   4 bytes  the generation of the base file it follows
//         12   8 bytes  the checksum of that base file (its last 8 bytes)
//         20   8 bytes  the checksum of the 20 bytes before it
//         28            the entries, each of one change, in order:
//              4 bytes  E, the length of the entry's body, then the body:
//                4 bytes  the generation the change made: the one after
//                         that of the entry before (of the base for the
//                         first)
//                4 bytes  K, the blocking keys of each record
//                4 bytes  A, then A records: those the change added, at
//                         the numbers after the last record before it
//                4 bytes  T, then T times 4 bytes: the numbers of the
//                         records before it that the change removed
//                4 bytes  R, then R times: 4 bytes the number of a live
//                         record before it whose links the change set
//                         anew (dedupe mode), 4 bytes L, then L times 4
//                         bytes: its links, as in a record
//              8 bytes  the checksum of the entry's 4 + E bytes before it
// A log whose header names another base (one a later base replaced) holds
// nothing of the records. Entries after the index's generation are those of
// changes that died before the index's flush (the last one perhaps cut
// short): an open ignores them and the next change writes over them. An
// entry up to the index's generation that fails its checksum is damage.
//
// The base file stays in version 2: a vorn of version 2 alone, which knows
// no log, finds a base file whose generation is not the index's while the
// log holds changes, and refuses the folder, saying to build it again.
#ifndef VORN_PIPELINE_LINK_REFERENCE_FILE_H
#define VORN_PIPELINE_LINK_REFERENCE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/layout/derived_layout.h"

namespace vorn::pipeline {

constexpr const char *kKeptCatalogue = "reference.xrf";
constexpr const char *kKeptIndexFile = "reference.vix";
constexpr const char *kKeptRecords = "reference.vrr";
constexpr const char *kKeptLog = "reference.vrl";

struct KeptRecord {
  bool live = true;
  std::string id;
  std::string text;
  std::vector<std::string> keys;  // by blocking key
  std::vector<uint32_t> links;    // earlier records' numbers
};

struct KeptRecords {
  std::string configuration;
  uint32_t generation = 0;
  std::vector<KeptRecord> records;  // by record number - 1
  uint64_t checksum = 0;            // of the base file they were read from
};

// What the records and keys of a reference depend on: the derived
// specification and case dictionary, the blocking keys, and a checksum of
// each standardizer's files.
std::string keptConfiguration(const DerivedLayout &layout);
// What differs between two texts of keptConfiguration, for a message:
// "the standardizers", "the blocking keys", "the layout (the fields of
// the specification and dictionary)", joined with "and".
std::string configurationDifference(const std::string &kept, const std::string &wanted);

// Writes the base file in place of any earlier one, only when all of it is
// written.
void writeKeptRecords(const std::string &path, const KeptRecords &kept);
// The base file's bytes.
std::string keptRecordsBytes(const KeptRecords &kept);
// Reads the base file; a file that is short, long, of another format or
// whose checksum differs is an error saying to build the reference again.
KeptRecords readKeptRecords(const std::string &path);

// The checksum of the base file of bytes (keptRecordsBytes).
uint64_t keptRecordsChecksum(const std::string &bytes);

// The log's header after the base file of the generation and checksum given.
std::string keptLogHeader(uint32_t baseGeneration, uint64_t baseChecksum);
// The entry of a change that made kept.generation: kept's records from
// number first on, the numbers removed before them, and the numbers before
// them whose links were set anew (their links as kept holds them).
std::string keptLogEntry(const KeptRecords &kept, size_t first, const std::vector<uint32_t> &removed,
                         const std::vector<uint32_t> &relinked);

// What applyKeptLog found.
struct KeptLogRead {
  bool followsBase = false;  // the log's header names the base applied to
  size_t applied = 0;        // the bytes of its header and the entries applied
  std::string damage;        // why the entry after those could not be applied
};
// Applies to kept, as read from the base file, the entries of the log at
// path that follow it, one by one until kept reaches generation (or the
// entries end). A missing log, or one of another base, applies nothing.
KeptLogRead applyKeptLog(const std::string &path, KeptRecords &kept, uint32_t generation);

}  // namespace vorn::pipeline

#endif
