// vorn init: writes a first link configuration from the header rows of the
// files to link (pipeline/init/), saying on standard error what it guessed.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "commands.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/init/config_draft.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

// Turns the header rows of one or two files into a draft configuration on disk. Parsing the
// command line only fills the options and stores a closure in run; the work starts when that
// closure is called. runInit then plans each header, has the configuration drafted from the plans,
// prints the draft's report on standard error and writes its text.
struct InitOptions {
  std::string input;
  std::string reference;
  std::string output;
  bool force = false;
};

void runInit(const InitOptions &options) {
  // Without a REFERENCE the draft is for finding duplicates, which also picks the default name:
  // one file gives dedupe.toml, two files give link.toml, and -o overrides both.
  bool dedupe = options.reference.empty();
  std::string output = !options.output.empty() ? options.output : dedupe ? "dedupe.toml" : "link.toml";
  // Tested before the headers are read, so that a refused run has neither printed guesses nor
  // opened the output.
  if (!options.force && std::filesystem::exists(output))
    failUsage(output + " exists already: give --force to replace it, or -o to write another file");
  RecordPlan input = planRecords(readFileHeader(options.input));
  RecordPlan reference;
  if (!dedupe) reference = planRecords(readFileHeader(options.reference));
  // A null reference tells draftConfig that there is no second file; the empty plan itself is not
  // passed on.
  ConfigDraft draft = draftConfig(input, dedupe ? nullptr : &reference, output);
  for (const std::string &line : draft.report) std::fprintf(stderr, "%s\n", line.c_str());
  OutputFile file(output);
  file.write(draft.text);
  file.close();
  std::fprintf(stderr, "vorn init: wrote %s; check it, then: vorn link %s\n", output.c_str(), output.c_str());
}

}  // namespace

void addInitCommand(CLI::App &app, const CommonOptions &, CommandRun &run) {
  auto options = std::make_shared<InitOptions>();
  CLI::App *init = app.add_subcommand("init", "Write a link configuration from the header rows of the files");
  init->add_option("INPUT", options->input, "the records to link (CSV or TSV with a header row)")
      ->required()
      ->check(CLI::ExistingFile);
  init->add_option("REFERENCE", options->reference,
                   "the records to link them to; without it, a configuration that finds the duplicates of INPUT")
      ->check(CLI::ExistingFile);
  init->add_option("-o,--output", options->output, "the configuration to write (default link.toml, or dedupe.toml)");
  init->add_flag("--force", options->force, "replace the configuration if it exists");
  init->footer(
      "Guesses each column's role from its name (first name, last name, street, city, ZIP code, date of birth, "
      "id ...), prints one line a column on standard error, and writes comparisons, blocking keys and a cutoff "
      "for the fields that the files share. It never replaces a file without --force.");
  // The shared pointer is captured by value and keeps the parsed values alive after this function
  // returns; run is held by reference and must outlive the parse.
  init->callback([options, &run] { run = [options] { runInit(*options); }; });
}

}  // namespace vorn::cli
