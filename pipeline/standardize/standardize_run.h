// Standardizing every record of a file with a specification: each output
// line is a record's match key followed by the formatted record, or, with
// only the keys asked for, the record's key string. A file written replaces
// the old one only when the run succeeds.
#ifndef VORN_PIPELINE_STANDARDIZE_STANDARDIZE_RUN_H
#define VORN_PIPELINE_STANDARDIZE_STANDARDIZE_RUN_H

#include <string>

#include "pipeline/host/progress_sink.h"

namespace vorn::pipeline {

struct StandardizeRun {
  std::string spec;
  std::string input;   // empty: the specification's INFILE, else standard input; "-": standard input
  std::string output;  // empty: the specification's OUTFILE, else standard output; "-": standard output
  bool keysOnly = false;
};

// A library session must be open.
void standardizeFile(const StandardizeRun &run, ProgressSink &progress);

}  // namespace vorn::pipeline

#endif
