// vorn match: scores a file of candidate records against each case of a
// case file under a rules file (pipeline/match/match_run.h), and prints the
// ranked candidates.
#include <cstdlib>
#include <memory>

#include "commands.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "pipeline/match/match_run.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

// Scores candidate records against cases and writes one tab-separated line for each ranked
// candidate. Parsing fills the options and stores the action in run; when called, runMatch sets up
// a MatchRun from the rules, the dictionary and the candidates, and scoreCases hands back each
// ranked candidate through a callback that writes it.
struct MatchOptions {
  std::string rules;
  std::string dictionary;
  std::string cases;
  std::string candidates;
  std::string output;
  // 0 means that --top was not given, as checkTop refuses a 0 from the user.
  long top = 0;
};

// --top: a number of candidates, at least 1.
std::string checkTop(const std::string &text) {
  char *end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so end must have moved and must stand at
  // the end of the text: 10 passes, 10x and an empty text fail, and 0 fails as less than 1.
  if (end == text.c_str() || *end != '\0' || value < 1) return "'" + text + "' is not a whole number of at least 1";
  // For CLI11 an empty string means that the value is accepted; any other text is the error
  // message.
  return "";
}

const char *statusOf(int weight, float cutoff) {
  // A negative cutoff stands for rules without one. Otherwise equality is enough: at a cutoff of
  // 700, a weight of 700 is a link and 699 is below.
  if (cutoff < 0) return "-";
  return weight >= cutoff ? "link" : "below";
}

void runMatch(const MatchOptions &options, const CommonOptions &common) {
  // Standard input can be read through only once, so it cannot serve both files.
  if (options.cases == "-" && options.candidates == "-")
    failUsage("--case and --candidates cannot both be standard input ('-')");
  LibrarySession session(clearProgressLine, common.verbose);
  MatchRun run(options.rules, options.dictionary, options.candidates);
  OutputFile output(options.output);
  ProgressDisplay progress(common.quiet);
  // Without --top the matcher's own maximum is the limit.
  long limit = options.top > 0 ? options.top : Matcher::kMaxCandidates;
  float cutoff = run.cutoff();
  run.scoreCases(options.cases, limit, progress, [&output, cutoff](const RankedCandidate &ranked) {
    // The record comes last and has its end trimmed, since the line end is added here.
    output.write(std::to_string(ranked.caseLine) + '\t' + std::to_string(ranked.rank) + '\t' +
                 std::to_string(ranked.candidate) + '\t' + std::to_string(ranked.weight) + '\t' +
                 statusOf(ranked.weight, cutoff) + '\t' + trimEnd(ranked.record) + '\n');
  });
  output.close();
}

}  // namespace

void addMatchCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<MatchOptions>();
  CLI::App *command = app.add_subcommand(
      "match", "Score candidate records against each case under a rules file and print them ranked");
  command->add_option("RULES", options->rules, "match rules file")->required()->check(CLI::ExistingFile);
  command->add_option("--dict", options->dictionary, "match-key dictionary (.DCT) of the cases")
      ->required()
      ->check(CLI::ExistingFile);
  // kInputFile takes the place of ExistingFile because "-" is a valid value here and names no
  // file.
  command->add_option("--case", options->cases, "case file: one match key per line (its first characters); - reads standard input")
      ->required()
      ->check(kInputFile);
  command->add_option("--candidates", options->candidates, "candidate records, one per line; - reads standard input")
      ->required()
      ->check(kInputFile);
  command->add_option("-o,--output", options->output, "output file (default: standard output)");
  command->add_option("--top", options->top, "print only the best N candidates of each case")
      ->check(checkTop);
  command->footer(
      "Prints one line per case and candidate, best first, with tab-separated columns: case line, "
      "rank, candidate line, weight (hundredths of a bit), status (link or below the rules' CUTOFF, "
      "- without one) and the candidate record.");
  // common is held by reference and must outlive the stored action, while the options are kept
  // alive by the closure.
  command->callback([options, &common, &run] { run = [options, &common] { runMatch(*options, common); }; });
}

}  // namespace vorn::cli
