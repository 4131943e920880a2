// vorn standardize: compiles a specification and standardizes every record
// of its input, writing the output lines or only the key strings
// (pipeline/standardize/standardize_run.h).
#include <memory>

#include "commands.h"
#include "pipeline/host/session.h"
#include "pipeline/standardize/standardize_run.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

void runStandardize(const StandardizeRun &options, const CommonOptions &common) {
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  standardizeFile(options, progress);
}

}  // namespace

void addStandardizeCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<StandardizeRun>();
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
