// vorn standardize: compiles a specification and standardizes every record
// of its input, writing the output lines or only the key strings
// (pipeline/standardize/standardize_run.h); or, given a standardizer and a
// file by column names, writes a CSV of each record's standardized fields
// (pipeline/link/column_standardize.h).
#include <sys/stat.h>

#include <memory>

#include "commands.h"
#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "pipeline/link/column_standardize.h"
#include "pipeline/parallel/jobs.h"
#include "pipeline/standardize/standardize_run.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

// The SPEC argument alone decides between two runs: an existing regular file is compiled as a
// specification, and anything else is taken as a standardizer to apply to FILE by column names.
// The parser fills one shared options object, and the command's callback only stores a closure in
// run, so the work starts after parsing has ended. runStandardize then refuses a mix of the two
// forms, opens the library session and hands over to the pipeline function of the chosen form.
struct StandardizeOptions {
  StandardizeRun spec;
  ColumnStandardizeRun columns;
  std::string file;
  int jobs = 0;  // 0: every core
};

// stat follows symbolic links, so a link to a specification counts as a file. A folder or a path
// that does not exist gives false, which selects the column form.
bool isRegularFile(const std::string &path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void runStandardize(StandardizeOptions &options, const CommonOptions &common) {
  bool byColumns = !isRegularFile(options.spec.spec);
  if (!byColumns && (!options.file.empty() || !options.columns.columns.empty()))
    failUsage(options.spec.spec + " is a specification file: FILE and --columns go with a standardizer's name or folder");
  // A mistyped specification path ends up here too, since it is no regular file; the message
  // therefore names both readings of SPEC.
  if (byColumns && options.file.empty())
    failUsage(options.spec.spec + " is no specification file; to standardize by column names give "
                                  "STANDARDIZER FILE --columns a,b");
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  // The specification form ends here and does not use the jobs setting.
  if (!byColumns) return standardizeFile(options.spec, progress);
  // SPEC and --output are parsed into the specification run whichever form is meant, because the
  // form is not known until the path is tested; the column run gets its copies here.
  options.columns.standardizer = options.spec.spec;
  options.columns.input = options.file;
  options.columns.output = options.spec.output;
  // The parser accepts 1 to 4096, so 0 can only mean that --jobs was not given: -j 4 gives 4, no
  // option gives the number of cores.
  options.columns.jobs = options.jobs > 0 ? options.jobs : availableCores();
  standardizeColumns(options.columns, progress);
}

}  // namespace

void addStandardizeCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  // The parser writes into these fields after this function has returned, and the stored closure
  // reads them later still, so the callback shares ownership.
  auto options = std::make_shared<StandardizeOptions>();
  CLI::App *command =
      app.add_subcommand("standardize", "Compile a specification and standardize every record of its input");
  command->add_option("SPEC", options->spec.spec, "specification file, or a standardizer's name or folder")->required();
  command->add_option("FILE", options->file, "by a standardizer: the file to standardize (- for standard input)")
      ->check(kInputFile);
  command->add_option("-i,--input", options->spec.input,
                      "input records (default: the specification's INFILE, else standard input; - for it)");
  command->add_option("-o,--output", options->spec.output,
                      "output (default: the specification's OUTFILE, else standard output; - for it)");
  command->add_flag("--keys", options->spec.keysOnly, "write only each record's key string (KEYORDER)");
  command->add_option("--columns", options->columns.columns, "by a standardizer: the columns of its input, joined")
      ->delimiter(',');
  command->add_option("--id", options->columns.id, "by a standardizer: the id column (default: the record number)");
  command->add_option("--format", options->columns.format, "by a standardizer: csv, tsv or fixed")
      ->check(CLI::IsMember({"csv", "tsv", "fixed"}));
  command->add_option("--separator", options->columns.separator, "by a standardizer: the one-character separator");
  command->add_option("--encoding", options->columns.encoding, "by a standardizer: utf-8 (default) or cp1252")
      ->check(CLI::IsMember({"utf-8", "cp1252"}));
  command->add_flag("--ragged", options->columns.ragged, "by a standardizer: short rows get blanks");
  command->add_option("-j,--jobs", options->jobs,
                      "by a standardizer: worker processes (default: one for each core); the output is the same for any")
      ->check(CLI::Range(1, 4096));
  command->footer(
      "Each output line is a record's match key followed by the formatted record. Names in the "
      "specification are taken from its folder; INTERACTIVE is ignored. Given a standardizer and a file, "
      "writes a CSV: the id (or record number) and the fields of the standardizer's dictionary.");
  // common and run are held by reference and must outlive the parse, and common the run itself;
  // the flags in common are read when the closure runs, so their place on the command line does
  // not matter.
  command->callback([options, &common, &run] { run = [options, &common] { runStandardize(*options, common); }; });
}

}  // namespace vorn::cli
