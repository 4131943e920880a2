// vorn index build CONFIG, add, remove and stats: the kept index that a
// configuration by column names names (pipeline/link/kept_run.h).
#include <cstdio>
#include <memory>

#include "commands.h"
#include "pipeline/config/column_config.h"
#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "pipeline/link/kept_run.h"
#include "pipeline/parallel/jobs.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

// Builds, changes and reports on the kept index whose folder a configuration by column names
// gives. Each action reads the configuration through keptConfig, opens a LibrarySession, leaves
// the work to the pipeline and prints the returned counts on standard output. addKeptCommands
// registers add, remove and stats, and parsing stores the chosen action in run for a later call.
// Building is not registered here: runKeptBuild is open to other files and takes its path and jobs
// from its caller.
constexpr size_t kLargestBlocks = 5;

struct KeptOptions {
  std::string config;
  // The records file for add, the ids file for remove; stats leaves it empty.
  std::string file;
  // Filled only by remove; an empty name means that the ids file has one id a line.
  std::string column;
  bool replace = false;
  int jobs = 0;  // 0: every core
};

// Turns the default 0 into the number of cores, while -j 4 stays 4.
int jobsOf(int jobs) { return jobs > 0 ? jobs : availableCores(); }

// The range starts at 1, so a 0 in jobs can only mean that the option was not given.
void addJobsOption(CLI::App &command, int &jobs) {
  command.add_option("-j,--jobs", jobs, "dedupe mode: worker processes for the pairs (default: one for each core)")
      ->check(CLI::Range(1, 4096));
}

// Tests the form of the file before parsing it, so that a configuration of the other form ends in
// the usage message. Each action here calls it first.
ColumnConfig keptConfig(const std::string &path) {
  if (!isColumnConfig(path))
    failUsage(path + ": a kept index needs a configuration by column names with index = \"FOLDER\"");
  return readColumnConfig(path);
}

void runAdd(const KeptOptions &options, const CommonOptions &common) {
  ColumnConfig config = keptConfig(options.config);
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  KeptChange change = addToKeptIndex(config, options.file, options.replace, progress, jobsOf(options.jobs));
  endLibraryLine();
  std::printf("%s: %ld records added (%ld replaced)\n", config.index.c_str(), change.added, change.replaced);
}

void runRemove(const KeptOptions &options, const CommonOptions &common) {
  ColumnConfig config = keptConfig(options.config);
  // The ids are read in full before the index is opened or changed.
  std::vector<std::string> ids = readIds(options.file, options.column);
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  KeptChange change = removeFromKeptIndex(config, ids, progress, jobsOf(options.jobs));
  endLibraryLine();
  std::printf("%s: %ld records removed\n", config.index.c_str(), change.removed);
}

void runStats(const KeptOptions &options, const CommonOptions &common) {
  ColumnConfig config = keptConfig(options.config);
  LibrarySession session(clearProgressLine, common.verbose);
  KeptFigures figures = keptIndexFigures(config, kLargestBlocks);
  // Removed records still count in the total, which is summed here: 95 live and 5 removed print as
  // records 100.
  std::printf("records %ld (live %ld, removed %ld)\n", figures.live + figures.removed, figures.live, figures.removed);
  for (const KeptBlockFigures &block : figures.blocks) {
    std::printf("key %-14s %ld keys; largest blocks:", block.name.c_str(), block.keys);
    for (const auto &[key, records] : block.largest) std::printf(" %s (%ld)", key.c_str(), records);
    std::printf("\n");
  }
  for (const auto &[name, bytes] : figures.files) std::printf("file %-14s %ld bytes\n", name.c_str(), bytes);
}

}  // namespace

// A jobs value of 0 or less means every core, as in the subcommands, because it goes through the
// same jobsOf.
void runKeptBuild(const std::string &configPath, int jobs, const CommonOptions &common) {
  ColumnConfig config = keptConfig(configPath);
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  KeptChange change = buildKeptIndex(config, progress, jobsOf(jobs));
  endLibraryLine();
  std::printf("%s: %ld records indexed\n", config.index.c_str(), change.added);
}

void addKeptCommands(CLI::App &index, const CommonOptions &common, CommandRun &run) {
  // Each subcommand gets an options object of its own, so values parsed for one cannot show up in
  // another.
  auto add = std::make_shared<KeptOptions>();
  CLI::App *adding = index.add_subcommand("add", "Standardize records and add them to the configuration's kept index");
  adding->add_option("CONFIG", add->config, "link configuration by column names, with index = \"FOLDER\"")
      ->required()
      ->check(CLI::ExistingFile);
  adding->add_option("FILE", add->file, "the records, with the reference's columns (dedupe mode: the records')")
      ->required()
      ->check(CLI::ExistingFile);
  adding->add_flag("--replace", add->replace, "an id that the index has already: replace its record");
  addJobsOption(*adding, add->jobs);
  // Both closures share ownership of the options, but hold common by reference: the caller must
  // keep common alive until the stored action has run, and run alive until the parse is over.
  adding->callback([add, &common, &run] { run = [add, &common] { runAdd(*add, common); }; });

  auto remove = std::make_shared<KeptOptions>();
  CLI::App *removing = index.add_subcommand("remove", "Remove records by id from the configuration's kept index");
  removing->add_option("CONFIG", remove->config, "link configuration by column names, with index = \"FOLDER\"")
      ->required()
      ->check(CLI::ExistingFile);
  removing->add_option("IDS", remove->file, "the ids: one a line, or with --column a CSV file with a header row")
      ->required()
      ->check(CLI::ExistingFile);
  removing->add_option("--column", remove->column, "IDS is a CSV file; the ids are in this column");
  addJobsOption(*removing, remove->jobs);
  removing->callback([remove, &common, &run] { run = [remove, &common] { runRemove(*remove, common); }; });

  auto stats = std::make_shared<KeptOptions>();
  CLI::App *figures = index.add_subcommand("stats", "Print the records, keys, largest blocks and files of a kept index");
  figures->add_option("CONFIG", stats->config, "link configuration by column names, with index = \"FOLDER\"")
      ->required()
      ->check(CLI::ExistingFile);
  figures->callback([stats, &common, &run] { run = [stats, &common] { runStats(*stats, common); }; });
}

}  // namespace vorn::cli
