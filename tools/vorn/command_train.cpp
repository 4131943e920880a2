// vorn train: estimates the m and u of each comparison of a configuration
// from its own files (pipeline/train), prints the report and writes the
// trained configuration (the form by column names, link or dedupe mode) or
// the trained rules file (the form by file names), unless the estimate
// cannot be trusted and --force is not given.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "commands.h"
#include "pipeline/config/column_config.h"
#include "pipeline/config/link_config.h"
#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "pipeline/train/trained_config.h"
#include "pipeline/train/trained_rules.h"
#include "pipeline/train/train_report.h"
#include "pipeline/train/train_run.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

// Training takes one of two paths, chosen by the configuration: the column form rewrites the
// configuration, the other form rewrites its rules file. Both follow the same order: settle the
// output path, open the library session, estimate, write the report, build the new text from the
// old file's text, and write it last. The report step is also the gate, since it fails on a
// doubtful estimate before the output file is opened. The input files are read again as plain text
// after training, so that only the trained values change and the rest is kept.
struct TrainCommandOptions {
  std::string config;
  std::string rules;
  std::string output;
  std::string report;
  bool force = false;
  TrainOptions train;
};

// PATH with ".trained" before its extension.
std::string defaultOutput(const std::string &path) {
  // "data/link.toml" gives "data/link.trained.toml", and "rules" without an extension gives
  // "rules.trained".
  std::filesystem::path trained(path);
  return (trained.parent_path() / (trained.stem().string() + ".trained" + trained.extension().string())).string();
}

// Makes two spellings of one folder compare equal: the path is made absolute, then links and dot
// parts are resolved. The weak form is used because the output's folder need not exist, and a
// strict one would fail on it.
std::string folderKey(const std::string &path) {
  return std::filesystem::weakly_canonical(std::filesystem::absolute(folderOf(path))).string();
}

// Writes the report, and fails when the estimate has problems and --force
// is not given, before output is written.
void report(const TrainResult &result, const std::string &trained, const std::string &output,
            const TrainCommandOptions &options) {
  // The report may go to the same terminal as the progress counter, so the counter's line is
  // cleared first.
  clearProgressLine();
  OutputFile report(options.report);
  report.write(trainReportText(result, trained));
  report.close();
  // The report is closed by now, so the problems the message refers to can be read there even
  // though the command fails.
  if (!result.problems.empty() && !options.force)
    failInput(std::to_string(result.problems.size()) + " problem(s) with the estimate (listed in the report): " +
              output + " was not written; --force writes it anyway");
}

// Must come after report(), which has already failed if there were problems without --force;
// problems left at this point therefore mean that --force was given.
void writeTrained(const std::string &output, const std::string &text, const TrainResult &result, const char *what) {
  OutputFile trained(output);
  trained.write(text);
  // Closed before the messages, so that the line saying it was written follows the end of the
  // writing.
  trained.close();
  if (!result.problems.empty())
    std::fprintf(stderr, "vorn: %zu problem(s) with the estimate (listed in the report); written anyway (--force)\n",
                 result.problems.size());
  std::fprintf(stderr, "trained %s written to %s\n", what, output.c_str());
}

void trainColumnForm(const TrainCommandOptions &options, const CommonOptions &common) {
  // In this form --rules would have nothing to replace, so it is refused rather than ignored.
  if (!options.rules.empty())
    failUsage(options.config + ": --rules is for the configuration by file names; this one holds its comparisons "
              "as [[compare]] tables");
  std::string output = options.output.empty() ? defaultOutput(options.config) : options.output;
  // Checked before the configuration is read and trained, so a wrong --output costs no training
  // time. Relative paths in the copy would point elsewhere from another folder.
  if (folderKey(output) != folderKey(options.config))
    failUsage(output + ": the trained configuration must be written in the folder of " + options.config +
              ", since the paths in it are taken from its folder");
  ColumnConfig config = readColumnConfig(options.config);
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  TrainResult result = trainConfig(config, options.train, progress);
  report(result, options.config, output, options);
  // The parsed ColumnConfig holds settings, not the file's layout or comments, so the new text is
  // made from the file itself.
  std::string text = trainedConfigOf(options.config, readWholeFile(options.config), result);
  writeTrained(output, text, result, "configuration");
}

// The form by file names: its rules file (or --rules) is trained and
// written anew; the configuration is left as it is.
void trainRulesForm(const TrainCommandOptions &options, const CommonOptions &common) {
  LinkConfig config = readLinkConfig(options.config);
  // Replaces the name in memory only. Everything below follows it, the default output included:
  // --rules b.txt leads to b.trained.txt.
  if (!options.rules.empty()) config.rules = options.rules;
  std::string output = options.output.empty() ? defaultOutput(config.rules) : options.output;
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  TrainResult result = trainRules(config, options.train, progress);
  report(result, options.config + " (rules " + config.rules + ")", output, options);
  // Taken from the result once, so that the text, the check and the cutoff message below all use
  // the same values.
  TrainedValues values = trainedValuesOf(result);
  std::string text = trainedRulesText(config.rules, readWholeFile(config.rules), values);
  // Runs before writeTrained, so that the new text is checked while the output file is still
  // untouched.
  checkTrainedRules(config, config.rules, text, values);
  writeTrained(output, text, result, "rules");
  // Only a notice, given after the rules are written. With cutoff = 12 in the configuration and a
  // trained cutoff of 15, it names 12 as the value in force and 15 as the one to set.
  if (config.hasCutoff)
    std::fprintf(stderr, "vorn: %s sets cutoff = %g, which vorn link takes in place of the rules' CUTOFF: set it to %d "
                 "there to link at the trained cutoff\n", options.config.c_str(), config.cutoff, values.cutoff);
}

void runTrain(const TrainCommandOptions &options, const CommonOptions &common) {
  if (isColumnConfig(options.config))
    trainColumnForm(options, common);
  else
    trainRulesForm(options, common);
}

}  // namespace

void addTrainCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<TrainCommandOptions>();
  CLI::App *command = app.add_subcommand(
      "train", "Estimate each comparison's m and u, the share of true pairs and the cutoff from the files");
  command->add_option("CONFIG", options->config,
                      "link configuration (TOML): by column names, link or dedupe mode; or by file names, whose "
                      "rules file is trained")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("--rules", options->rules,
                      "a configuration by file names: the rules file to train in place of the one it names")
      ->check(CLI::ExistingFile);
  // No default is set in the parser, because it depends on the form: an empty value is filled in
  // once the configuration or its rules file is known.
  command->add_option("-o,--output", options->output,
                      "the trained configuration, in CONFIG's folder, or the trained rules file (default: CONFIG, "
                      "or the rules file, with .trained before its extension)");
  command->add_option("--report", options->report, "the report (default: standard output)");
  command->add_flag("--force", options->force, "write the configuration even when the estimate has problems");
  command->add_flag("--em-u", options->train.estimateU, "estimate u too, starting from the random pairs' values");
  command->add_option("--seed", options->train.seed, "seed of the random pairs (default 1808)");
  command->add_option("--pairs", options->train.pairs, "random pairs for u (default 1000000)")
      ->check(CLI::Range(1L, 100000000L));
  // The limits stay inside 0 and 1, where the odds p / (1 - p) are finite and above zero: 0.5
  // gives 1, and 0.999999 gives 999999.
  command->add_option("--probability", options->train.probability,
                      "probability of a true pair at the cutoff written (default 0.5)")
      ->check(CLI::Range(0.001, 0.999999));
  command->add_option("--iterations", options->train.limits.maxIterations,
                      "most iterations of each estimate (default 500)")
      ->check(CLI::Range(1, 1000000));
  command->footer(
      "The report goes to standard output (or --report FILE); the trained configuration keeps CONFIG's text "
      "and comments with m, u, cutoff and match_share replaced; a trained rules file keeps the rules' text and "
      "comments with each MATCH's m and u and the CUTOFF replaced, and vorn link reads it as it reads the rules. "
      "Neither is written when an estimate does not converge, a comparison's m is not above its u, or the share "
      "of true pairs is above 0.5, unless --force.");
  // Shares ownership of the options, which the closure reads after this function has returned;
  // common must live until the closure has run.
  command->callback([options, &common, &run] { run = [options, &common] { runTrain(*options, common); }; });
}

}  // namespace vorn::cli
