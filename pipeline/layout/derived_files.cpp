// Writing the derived files into the run's folder.
#include "pipeline/layout/derived_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/layout/layout_texts.h"

namespace vorn::pipeline {

// Writes a derived layout to disk and hands back a configuration that names the written files, so
// that a run set up by column names can go on as one set up by file names. The constructor does
// the writing, links first and texts after, and linkConfig only combines paths in that folder with
// the user's settings. The layout is kept by reference and read again for the blocks, so it must
// outlive the DerivedFiles object.
std::string catalogueText(const DerivedLayout &layout, const std::string &indexFile) {
  std::string text = "; The run's index: a sequence for each blocking key.\nFILE " + indexFile + "\n";
  // Sequences are numbered from 1 in the order of the blocks.
  for (size_t b = 0; b < layout.blocks.size(); ++b)
    text += "INDEX " + std::to_string(b + 1) + " " + layout.blocks[b].index + "\n";
  return text;
}

DerivedFiles::DerivedFiles(const DerivedLayout &layout) : layout_(layout), folder_("link") {
  for (size_t p = 0; p < layout.processes.size(); ++p) {
    std::error_code error;
    // Link p + 1 must match the number that addProcesses put in front of the standardizer's name:
    // process 0 has files "1/..." and link "1".
    std::filesystem::create_directory_symlink(layout.processes[p].standardizer.folder,
                                              folder_.file(std::to_string(p + 1)), error);
    if (error) failInput(folder_.path() + ": cannot link the standardizer folder: " + error.message());
  }
  writeFile(folder_.file("link.stn"), specificationText(layout));
  writeFile(folder_.file("link.dct"), dictionaryText(layout));
  writeFile(folder_.file("link.rules"), rulesText(layout));
  // The catalogue names its index file without a folder.
  writeFile(folder_.file("link.xrf"), catalogueText(layout, "link.vix"));
}

LinkConfig DerivedFiles::linkConfig(const ColumnConfig &config) const {
  LinkConfig derived;
  derived.path = config.path;
  derived.spec = folder_.file("link.stn");
  derived.dictionary = folder_.file("link.dct");
  derived.rules = folder_.file("link.rules");
  derived.catalogue = folder_.file("link.xrf");
  derived.input = config.input.path;
  // When deduplicating, the single records file takes the place of the reference file.
  derived.reference = config.dedupe ? config.records.path : config.reference.path;
  derived.output = config.output;
  derived.truth = config.truth;
  derived.hasCutoff = true;
  derived.cutoff = config.cutoff;
  derived.maxCandidates = config.maxCandidates;
  derived.fuzzyThreshold = config.fuzzyThreshold;
  derived.maxBlock = config.maxBlock;
  // The blocks are copied from the layout, not from config, because their key parts already carry
  // the case dictionary's field names.
  derived.blocks = layout_.blocks;
  return derived;
}

}  // namespace vorn::pipeline
