// vorn match: scores a file of candidate records against each case of a
// case file under a rules file, and prints the ranked candidates.
#include <memory>
#include <vector>

#include "pipeline/host/error.h"
#include "commands.h"
#include "pipeline/host/session.h"
#include "pipeline/keys/match_keys.h"
#include "pipeline/match/matcher.h"
#include "progress.h"
#include "pipeline/files/text_files.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

struct MatchOptions {
  std::string rules;
  std::string dictionary;
  std::string cases;
  std::string candidates;
  std::string output;
  long top = 0;
};

std::vector<std::string> readAllLines(const std::string &path) {
  LineReader reader(path);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

size_t longestOf(const std::vector<std::string> &lines) {
  size_t longest = 1;
  for (const std::string &line : lines) longest = std::max(longest, line.size());
  return longest;
}

const char *statusOf(int weight, float cutoff) {
  if (cutoff < 0) return "-";
  return weight >= cutoff ? "link" : "below";
}

void runMatch(const MatchOptions &options, const CommonOptions &common) {
  LibrarySession session(clearProgressLine);
  MatchKeys keys;
  std::string dictName = dictionaryNameOf(options.dictionary);
  keys.loadDictionary(dictName, options.dictionary);
  Matcher matcher(keys.context(), options.rules, dictName);

  std::vector<std::string> candidates = readAllLines(options.candidates);
  if (static_cast<long>(candidates.size()) > Matcher::kMaxCandidates)
    failInput(options.candidates + ": more than " + std::to_string(Matcher::kMaxCandidates) +
              " candidate records, the most one case can be scored against");
  matcher.startCase(static_cast<int>(longestOf(candidates)));
  for (const std::string &candidate : candidates) matcher.add(candidate);

  OutputFile output(options.output);
  LineReader cases(options.cases);
  Progress progress("cases", common.quiet);
  long limit = options.top > 0 ? options.top : Matcher::kMaxCandidates;
  std::string line;
  while (cases.next(line)) {
    keys.setRecord(dictName, line);
    long rank = 0;
    for (const ScoredCandidate &scored : matcher.rank(limit)) {
      output.write(std::to_string(cases.lineNumber()) + '\t' + std::to_string(++rank) + '\t' +
                   std::to_string(scored.place + 1) + '\t' + std::to_string(scored.weight) + '\t' +
                   statusOf(scored.weight, matcher.cutoff()) + '\t' +
                   trimEnd(candidates[static_cast<size_t>(scored.place)]) + '\n');
    }
    progress.add();
  }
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
  command->add_option("--case", options->cases, "case file: one match key per line (its first characters)")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("--candidates", options->candidates, "candidate records, one per line")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("-o,--output", options->output, "output file (default: standard output)");
  command->add_option("--top", options->top, "print only the best N candidates of each case")
      ->check(CLI::PositiveNumber);
  command->footer(
      "Prints one line per case and candidate, best first, with tab-separated columns: case line, "
      "rank, candidate line, weight (hundredths of a bit), status (link or below the rules' CUTOFF, "
      "- without one) and the candidate record.");
  command->callback([options, &common, &run] { run = [options, &common] { runMatch(*options, common); }; });
}

}  // namespace vorn::cli
