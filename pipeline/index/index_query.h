// Querying an index sequence with a query text, and the records that the
// record pointers of its answer stand for: lines of a file, or data rows of
// a delimited file with a header.
#ifndef VORN_PIPELINE_INDEX_INDEX_QUERY_H
#define VORN_PIPELINE_INDEX_INDEX_QUERY_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/files/delimited_reader.h"
#include "pipeline/text/library_text.h"

namespace vorn::pipeline {

// A query as typed, written in encoding, as the library's text, upper-cased
// as the keys are (the library upper-cases only ASCII letters). Bytes that
// are not UTF-8 are an error, for they would query something else.
std::string queryText(const std::string &typed, InputEncoding encoding);

// The record pointers, ascending, that query gives in the sequence name of
// the catalogue (query is the library's text, see queryText); the other sequences that it names (NAME = term) are opened
// for it. Fuzzy terms take the stored keys that score at least threshold
// (0: the library's default). A library session must be open.
std::vector<uint32_t> queryIndex(const std::string &catalogue, const std::string &name, const std::string &query,
                                 float threshold);

// Hands take each line of the file path whose line number is one of
// pointers (ascending), in order; a pointer past the file's end fails the
// call before any line is handed.
void forEachLineAt(const std::string &path, const std::vector<uint32_t> &pointers,
                   const std::function<void(const std::string &line)> &take);

// Hands take each data row of the delimited file path (read with options,
// its header row not counted) whose number from 1 is one of pointers
// (ascending), in order: its fields as read, in UTF-8 (from encoding), as
// a CSV row with its line end. A pointer past the file's last row fails the
// call before any row is handed.
void forEachRowAt(const std::string &path, const DelimitedOptions &options, InputEncoding encoding,
                  const std::vector<uint32_t> &pointers, const std::function<void(const std::string &row)> &take);

}  // namespace vorn::pipeline

#endif
