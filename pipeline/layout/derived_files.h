// The derived layout written out for a run: the specification, the case
// dictionary, the rules and a catalogue of the run's own index file, in the
// run's temporary folder; the standardizers' folders appear there as 1/, 2/
// and 3/, so that the specification names their files by short names (a
// dictionary's name, the file's name less its extension, has at most 39
// characters).
#ifndef VORN_PIPELINE_LAYOUT_DERIVED_FILES_H
#define VORN_PIPELINE_LAYOUT_DERIVED_FILES_H

#include "pipeline/config/column_config.h"
#include "pipeline/config/link_config.h"
#include "pipeline/files/run_folder.h"
#include "pipeline/layout/derived_layout.h"

namespace vorn::pipeline {

class DerivedFiles {
 public:
  explicit DerivedFiles(const DerivedLayout &layout);

  // The configuration by file names that the derived files make, with the
  // settings of config.
  LinkConfig linkConfig(const ColumnConfig &config) const;

 private:
  const DerivedLayout &layout_;
  RunFolder folder_;
};

// The catalogue of a sequence for each blocking key, in indexFile.
std::string catalogueText(const DerivedLayout &layout, const std::string &indexFile);

}  // namespace vorn::pipeline

#endif
