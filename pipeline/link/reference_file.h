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
//   reference.vrr      this file, which names the generation it belongs to
//   reference.vrr-new  while a change runs: the records after it, written
//                      before the index's flush and renamed over
//                      reference.vrr after it (kept_index.h)
//
// reference.vrr, every integer unsigned and little-endian:
//   offset 0   8 bytes  "VORNREF2": the format, version 2
//          8   4 bytes  C, the length of the configuration text
//         12   C bytes  the configuration text (UTF-8): what the records
//                       and keys were made under (keptConfiguration), and
//                       what a run that opens the reference must derive
//              4 bytes  the generation of the index it belongs to
//              4 bytes  K, the blocking keys of each record
//              4 bytes  N, the number of records
//              N times  1 byte: 1 a live record, 0 one removed (its
//                       number stays taken; its record and keys are empty);
//                       4 bytes: the id's length, then the id (UTF-8);
//                       4 bytes: the record's length, then the record
//                       (Windows-1252): the case record, the key string of
//                       the processes then the pass-through block;
//                       K times 4 bytes: a key's length, then the key as
//                       indexed (empty: the record has none);
//                       4 bytes L, then L times 4 bytes: the numbers of the
//                       earlier records it was linked to (dedupe mode)
//              8 bytes  the checksum: FNV-1a (64 bits) of every byte before it
// Nothing follows the checksum.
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
};

// What the records and keys of a reference depend on: the derived
// specification and case dictionary, the blocking keys, and a checksum of
// each standardizer's files.
std::string keptConfiguration(const DerivedLayout &layout);
// What differs between two texts of keptConfiguration, for a message:
// "the standardizers", "the blocking keys", "the layout (the fields of
// the specification and dictionary)", joined with "and".
std::string configurationDifference(const std::string &kept, const std::string &wanted);

// Writes the file in place of any earlier one, only when all of it is written.
void writeKeptRecords(const std::string &path, const KeptRecords &kept);
// The file's bytes.
std::string keptRecordsBytes(const KeptRecords &kept);
// Reads the file; a file that is short, long, of another format or whose
// checksum differs is an error saying to build the reference again.
KeptRecords readKeptRecords(const std::string &path);

}  // namespace vorn::pipeline

#endif
