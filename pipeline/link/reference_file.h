// The file of a kept reference: the standardized reference records that a
// link run indexed, beside the index of their blocking keys, so that later
// runs (other processes, other machines sharing the folder) link records
// against them without standardizing the reference again.
//
// A kept reference is a folder of three files:
//   reference.xrf  the catalogue: FILE reference.vix, an INDEX line per
//                  blocking key, as the configuration names them
//   reference.vix  the index file, the blocking keys' sequences, whose
//                  pointers are the records' numbers (from 1) below
//   reference.vrr  this file, written last: a folder without it is no kept
//                  reference
//
// reference.vrr, every integer unsigned and little-endian:
//   offset 0   8 bytes  "VORNREF1": the format, version 1
//          8   4 bytes  C, the length of the configuration text
//         12   C bytes  the configuration text (UTF-8): what the records
//                       and keys were made under (keptConfiguration), and
//                       what a run that opens the reference must derive
//              4 bytes  N, the number of records
//              N times  4 bytes: the id's length, then the id (UTF-8);
//                       4 bytes: the record's length, then the record
//                       (Windows-1252): the case record, the key string of
//                       the processes then the pass-through block
//              8 bytes  the checksum: FNV-1a (64 bits) of every byte before it
// Nothing follows the checksum.
#ifndef VORN_PIPELINE_LINK_REFERENCE_FILE_H
#define VORN_PIPELINE_LINK_REFERENCE_FILE_H

#include <string>
#include <vector>

#include "pipeline/layout/derived_layout.h"

namespace vorn::pipeline {

constexpr const char *kKeptCatalogue = "reference.xrf";
constexpr const char *kKeptIndexFile = "reference.vix";
constexpr const char *kKeptRecords = "reference.vrr";

struct KeptRecords {
  std::string configuration;
  std::vector<std::string> ids;      // by record number - 1
  std::vector<std::string> records;  // the same
};

// What the records and keys of a reference depend on: the derived
// specification and case dictionary, the blocking keys, and a checksum of
// each standardizer's files.
std::string keptConfiguration(const DerivedLayout &layout);

// Writes the file in place of any earlier one, only when all of it is written.
void writeKeptRecords(const std::string &path, const KeptRecords &kept);
// Reads the file; a file that is short, long, of another format or whose
// checksum differs is an error saying to build the reference again.
KeptRecords readKeptRecords(const std::string &path);

}  // namespace vorn::pipeline

#endif
