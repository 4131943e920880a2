// Choosing the input and output of a standardize run, and running it.
#include "pipeline/standardize/standardize_run.h"

#include <memory>

#include "pipeline/files/paths.h"
#include "pipeline/files/replacement_file.h"
#include "pipeline/files/text_files.h"
#include "pipeline/standardize/standardizer.h"

namespace vorn::pipeline {
namespace {

bool isStandardStream(const std::string &path) { return path == "-"; }

// The run's input, else the specification's INFILE, else standard input.
void chooseInput(const StandardizeRun &run, const SpecFile &spec, StandardizerFiles &files) {
  std::string path = !run.input.empty() ? run.input : inFolder(spec.folder(), spec.inFile());
  if (path.empty() || isStandardStream(path)) {
    files.input = {FileTarget::kStandardInput, ""};
    files.inputName = "standard input";
  } else {
    files.input = {FileTarget::kPath, path};
    files.inputName = path;
  }
}

// The run's output, else the specification's OUTFILE, else standard output ("" or "-").
std::string outputPath(const StandardizeRun &run, const SpecFile &spec) {
  return !run.output.empty() ? run.output : inFolder(spec.folder(), spec.outFile());
}

}  // namespace

void standardizeFile(const StandardizeRun &run, ProgressSink &progress) {
  SpecFile spec(run.spec);
  StandardizerFiles files;
  chooseInput(run, spec, files);
  std::string output = outputPath(run, spec);
  std::unique_ptr<OutputFile> keysFile;
  std::unique_ptr<ReplacementFile> replacement;  // the output lines, written by the library
  if (run.keysOnly) {
    keysFile = std::make_unique<OutputFile>(output);
  } else if (output.empty() || isStandardStream(output)) {
    files.output = FileTarget{FileTarget::kStandardOutput, ""};
    files.outputName = "standard output";
  } else {
    if (whyNotReplaceable(output).empty()) replacement = std::make_unique<ReplacementFile>(output);
    files.output = FileTarget{FileTarget::kPath, replacement ? replacement->temporaryPath() : output};
    files.outputName = output;
  }

  Standardizer standardizer(spec, files);
  {
    ProgressPass pass(progress, "records");
    while (standardizer.next()) {
      if (keysFile) keysFile->write(standardizer.keys() + '\n');
      pass.add();
    }
  }
  standardizer.finish();
  if (replacement) replacement->commit();
  if (keysFile) keysFile->close();
}

}  // namespace vorn::pipeline
