// Index files rebuilt under temporary names: the sequences that a run
// builds go into a file beside the one they replace, which takes its place
// only once the run has closed them all. A file that also holds sequences
// the run does not build is copied first and keeps them; any other file
// starts empty, so that it never keeps an earlier run's size.
#ifndef VORN_PIPELINE_INDEX_INDEX_REBUILD_H
#define VORN_PIPELINE_INDEX_INDEX_REBUILD_H

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "pipeline/files/replacement_file.h"
#include "pipeline/index/index_files.h"

namespace vorn::pipeline {

class IndexRebuild {
 public:
  // Points each file of catalogue that holds one of sequences at its
  // temporary file; before any sequence of the catalogue is opened.
  IndexRebuild(Catalogue &catalogue, const std::vector<std::string> &sequences);

  // Once every sequence is closed: puts each file in the place of the one
  // it replaces, whose journal goes with it.
  void commit();

 private:
  struct RebuiltFile {
    const Catalogue::IndexFile *file;
    std::unique_ptr<ReplacementFile> replacement;
    bool copied = false;
    struct stat original = {};  // the file copied, as it was
  };

  void start(Catalogue &catalogue, RebuiltFile &rebuilt, const std::vector<std::string> &sequences);

  std::vector<RebuiltFile> files_;
};

}  // namespace vorn::pipeline

#endif
