// Building an index sequence over the records of a file: each record's key
// goes in with the record's number as its pointer (its line number when
// every record is one line). The records are the file's lines, or the
// records a specification standardizes; the sequence is built anew in a
// temporary file that takes the old file's place when the build succeeds.
#ifndef VORN_PIPELINE_INDEX_INDEX_BUILD_H
#define VORN_PIPELINE_INDEX_INDEX_BUILD_H

#include <string>

#include "pipeline/host/progress_sink.h"
#include "pipeline/keys/key_definition.h"

namespace vorn::pipeline {

struct IndexBuild {
  std::string catalogue;
  std::string name;  // the sequence
  KeyDefinition key;
  char keyType = 'R';
  char keyLength = 'S';
  char delimiter = '\0';   // of delimited records, for fields (#N) of the key
  std::string spec;        // empty: the records are the file's lines
  std::string dictionary;  // of a standardized record, for match-key fields ({XY}) of the key
  std::string file;
};

struct IndexBuildCounts {
  long read = 0;
  long indexed = 0;  // the records that have a key
};

// A library session must be open.
IndexBuildCounts buildIndex(const IndexBuild &build, ProgressSink &progress);

}  // namespace vorn::pipeline

#endif
