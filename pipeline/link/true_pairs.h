// The true pairs of a link run: which input record truly goes with which
// reference record, for counting the links found that are true. The file
// holds two record numbers a line; blank lines and lines that start with #
// are left out.
#ifndef VORN_PIPELINE_LINK_TRUE_PAIRS_H
#define VORN_PIPELINE_LINK_TRUE_PAIRS_H

#include <set>
#include <string>
#include <utility>

namespace vorn::pipeline {

using TruePairs = std::set<std::pair<long, long>>;  // input record, reference record

TruePairs readTruePairs(const std::string &path);

// The true pairs by ids: a CSV file with a header whose first two columns
// hold an input id and a reference id (the header's names are free).
using TrueIdPairs = std::set<std::pair<std::string, std::string>>;

TrueIdPairs readTrueIdPairs(const std::string &path);

}  // namespace vorn::pipeline

#endif
