// vorn standardize: compiles a specification and standardizes every record
// of its input, writing the output lines or only the key strings.
#include <memory>

#include "pipeline/files/paths.h"
#include "pipeline/host/error.h"
#include "commands.h"
#include "progress.h"
#include "pipeline/files/replacement_file.h"
#include "pipeline/files/text_files.h"
#include "pipeline/standardize/standardizer.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

struct StandardizeOptions {
  std::string spec;
  std::string input;
  std::string output;
  bool keysOnly = false;
};

bool isStandardStream(const std::string &path) { return path == "-"; }

// -i, else the specification's INFILE, else standard input.
void chooseInput(const StandardizeOptions &options, const SpecFile &spec, StandardizerFiles &files) {
  std::string path = !options.input.empty() ? options.input : inFolder(spec.folder(), spec.inFile());
  if (path.empty() || isStandardStream(path)) {
    files.input = {FileTarget::kStandardInput, ""};
    files.inputName = "standard input";
  } else {
    files.input = {FileTarget::kPath, path};
    files.inputName = path;
  }
}

// -o, else the specification's OUTFILE, else standard output ("" or "-").
std::string outputPath(const StandardizeOptions &options, const SpecFile &spec) {
  return !options.output.empty() ? options.output : inFolder(spec.folder(), spec.outFile());
}

void runStandardize(const StandardizeOptions &options, const CommonOptions &common) {
  LibrarySession session(clearProgressLine);
  SpecFile spec(options.spec);
  StandardizerFiles files;
  chooseInput(options, spec, files);
  std::string output = outputPath(options, spec);
  std::unique_ptr<OutputFile> keysFile;
  std::unique_ptr<ReplacementFile> replacement;  // the output lines, written by the library
  if (options.keysOnly) {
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
  Progress progress("records", common.quiet);
  while (standardizer.next()) {
    if (keysFile) keysFile->write(standardizer.keys() + '\n');
    progress.add();
  }
  standardizer.finish();
  if (replacement) replacement->commit();
  if (keysFile) keysFile->close();
}

}  // namespace

void addStandardizeCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<StandardizeOptions>();
  CLI::App *command =
      app.add_subcommand("standardize", "Compile a specification and standardize every record of its input");
  command->add_option("SPEC", options->spec, "standardizer specification file")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("-i,--input", options->input,
                      "input records (default: the specification's INFILE, else standard input; - for it)");
  command->add_option("-o,--output", options->output,
                      "output (default: the specification's OUTFILE, else standard output; - for it)");
  command->add_flag("--keys", options->keysOnly, "write only each record's key string (KEYORDER)");
  command->footer(
      "Each output line is a record's match key followed by the formatted record. Names in the "
      "specification are taken from its folder; INTERACTIVE is ignored.");
  command->callback([options, &common, &run] { run = [options, &common] { runStandardize(*options, common); }; });
}

}  // namespace vorn::cli
