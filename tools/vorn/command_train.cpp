// vorn train: estimates the m and u of each comparison of a configuration
// by column names from its own files (pipeline/train), prints the report
// and writes the trained configuration, unless the estimate cannot be
// trusted and --force is not given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "commands.h"
#include "pipeline/config/column_config.h"
#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "pipeline/train/trained_config.h"
#include "pipeline/train/train_report.h"
#include "pipeline/train/train_run.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

struct TrainCommandOptions {
  std::string config;
  std::string output;
  std::string report;
  bool force = false;
  TrainOptions train;
};

// CONFIG with ".trained" before its extension.
std::string defaultOutput(const std::string &config) {
  std::filesystem::path path(config);
  return (path.parent_path() / (path.stem().string() + ".trained" + path.extension().string())).string();
}

std::string folderKey(const std::string &path) {
  return std::filesystem::weakly_canonical(std::filesystem::absolute(folderOf(path))).string();
}

std::string fileText(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file) failInput(path + ": cannot be read");
  return text.str();
}

void runTrain(const TrainCommandOptions &options, const CommonOptions &common) {
  if (!isColumnConfig(options.config))
    failUsage(options.config + ": vorn train reads the configuration by column names ([input] and [reference]); "
              "the form by file names is not supported");
  std::string output = options.output.empty() ? defaultOutput(options.config) : options.output;
  if (folderKey(output) != folderKey(options.config))
    failUsage(output + ": the trained configuration must be written in the folder of " + options.config +
              ", since the paths in it are taken from its folder");
  ColumnConfig config = readColumnConfig(options.config);
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  TrainResult result = trainConfig(config, options.train, progress);
  clearProgressLine();
  OutputFile report(options.report);
  report.write(trainReportText(result, options.config));
  report.close();
  if (!result.problems.empty() && !options.force)
    failInput(std::to_string(result.problems.size()) + " problem(s) with the estimate (listed in the report): " +
              output + " was not written; --force writes it anyway");
  std::string text = trainedConfigOf(options.config, fileText(options.config), result);
  OutputFile trained(output);
  trained.write(text);
  trained.close();
  if (!result.problems.empty())
    std::fprintf(stderr, "vorn: %zu problem(s) with the estimate (listed in the report); written anyway (--force)\n",
                 result.problems.size());
  std::fprintf(stderr, "trained configuration written to %s\n", output.c_str());
}

}  // namespace

void addTrainCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<TrainCommandOptions>();
  CLI::App *command = app.add_subcommand(
      "train", "Estimate each comparison's m and u, the share of true pairs and the cutoff from the files");
  command->add_option("CONFIG", options->config, "link configuration by column names (TOML)")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("-o,--output", options->output,
                      "the trained configuration, in CONFIG's folder (default: CONFIG with .trained before its extension)");
  command->add_option("--report", options->report, "the report (default: standard output)");
  command->add_flag("--force", options->force, "write the configuration even when the estimate has problems");
  command->add_flag("--em-u", options->train.estimateU, "estimate u too, starting from the random pairs' values");
  command->add_option("--seed", options->train.seed, "seed of the random pairs (default 1808)");
  command->add_option("--pairs", options->train.pairs, "random pairs for u (default 1000000)")
      ->check(CLI::Range(1L, 100000000L));
  command->add_option("--probability", options->train.probability,
                      "probability of a true pair at the cutoff written (default 0.5)")
      ->check(CLI::Range(0.001, 0.999999));
  command->add_option("--iterations", options->train.limits.maxIterations,
                      "most iterations of each estimate (default 500)")
      ->check(CLI::Range(1, 1000000));
  command->footer(
      "The report goes to standard output (or --report FILE); the trained configuration keeps CONFIG's text "
      "and comments with m, u, cutoff and match_share replaced. It is not written when an estimate does not "
      "converge, a comparison's m is not above its u, or the share of true pairs is above 0.5, unless --force.");
  command->callback([options, &common, &run] { run = [options, &common] { runTrain(*options, common); }; });
}

}  // namespace vorn::cli
