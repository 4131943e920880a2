// Building an index sequence over the records of a file: each record's key
// goes in with the record's number as its pointer (its line number when
// every record is one line). The records are the file's lines, the data
// rows of a delimited file with a header (numbered from 1, the header not
// counted), or the records a specification standardizes; the sequence is
// built anew in a temporary file that takes the old file's place when the
// build succeeds.
#ifndef VORN_PIPELINE_INDEX_INDEX_BUILD_H
#define VORN_PIPELINE_INDEX_INDEX_BUILD_H

#include <string>

#include "pipeline/files/delimited_reader.h"
#include "pipeline/host/progress_sink.h"
#include "pipeline/keys/key_definition.h"
#include "pipeline/text/library_text.h"

namespace vorn::pipeline {

struct IndexBuild {
  std::string catalogue;
  std::string name;  // the sequence
  KeyDefinition key;
  char keyType = 'R';
  char keyLength = 'S';
  char delimiter = '\0';   // of delimited records without a header, for fields (#N) of the key
  // A delimited file whose first row names the columns: the key's parts
  // may name them (parseHeaderKeyPart), and the fields are decoded from
  // encoding into the library's text.
  bool header = false;
  DelimitedOptions delimited;
  InputEncoding encoding = InputEncoding::kUtf8;
  std::string spec;        // empty: the records are the file's lines
  std::string dictionary;  // of a standardized record, for match-key fields ({XY}) of the key
  std::string file;
};

struct IndexBuildCounts {
  long read = 0;
  long indexed = 0;  // the records that have a key
  DecodeReport decoding;  // of a file with a header
};

// A library session must be open.
IndexBuildCounts buildIndex(const IndexBuild &build, ProgressSink &progress);

}  // namespace vorn::pipeline

#endif
