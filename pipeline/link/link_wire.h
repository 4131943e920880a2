// The records of a link run as workers hand them back to the parent
// (pipeline/parallel/wire.h): standardized records, linked records with
// their candidates, the records a dedupe query found, and scored pairs.
#ifndef VORN_PIPELINE_LINK_LINK_WIRE_H
#define VORN_PIPELINE_LINK_LINK_WIRE_H

#include <string>
#include <vector>

#include "pipeline/link/found_pairs.h"
#include "pipeline/link/link_run.h"
#include "pipeline/parallel/wire.h"

namespace vorn::pipeline {

void writeStandard(const StandardRecord &record, std::string &out);
StandardRecord readStandard(WireReader &reader);
void writeLinked(const LinkedRecord &linked, std::string &out);
LinkedRecord readLinked(WireReader &reader);
void writeFound(const std::vector<FoundRecord> &found, std::string &out);
std::vector<FoundRecord> readFound(WireReader &reader);
void writePairs(const std::vector<ScoredPair> &pairs, std::string &out);
std::vector<ScoredPair> readPairs(WireReader &reader);

}  // namespace vorn::pipeline

#endif
