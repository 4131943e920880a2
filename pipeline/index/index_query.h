// Querying an index sequence with a query text, and the records that the
// record pointers of its answer stand for.
#ifndef VORN_PIPELINE_INDEX_INDEX_QUERY_H
#define VORN_PIPELINE_INDEX_INDEX_QUERY_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn::pipeline {

// The record pointers, ascending, that query gives in the sequence name of
// the catalogue; the other sequences that it names (NAME = term) are opened
// for it. Fuzzy terms take the stored keys that score at least threshold
// (0: the library's default). A library session must be open.
std::vector<uint32_t> queryIndex(const std::string &catalogue, const std::string &name, const std::string &query,
                                 float threshold);

// Hands take each line of the file path whose line number is one of
// pointers (ascending), in order; a pointer past the file's end fails the
// call before any line is handed.
void forEachLineAt(const std::string &path, const std::vector<uint32_t> &pointers,
                   const std::function<void(const std::string &line)> &take);

}  // namespace vorn::pipeline

#endif
