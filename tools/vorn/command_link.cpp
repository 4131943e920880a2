// vorn link: links each record of an input file to its best candidate
// among the records of a reference file (pipeline/link), writes a line per
// input record (a CSV row by ids in the form by column names) and prints
// the summary.
#include <cstdio>
#include <memory>

#include "commands.h"
#include "pipeline/config/column_config.h"
#include "pipeline/files/csv_writer.h"
#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "pipeline/layout/layout_texts.h"
#include "pipeline/link/link_rows.h"
#include "pipeline/link/link_run.h"
#include "pipeline/link/parallel_link.h"
#include "pipeline/parallel/jobs.h"
#include "pipeline/train/cutoff_sweep.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

struct LinkOptions {
  std::string config;
  std::string truth;
  std::string output;
  bool all = false;
  bool explain = false;
  bool showLayout = false;
  bool sweep = false;
  int jobs = 0;  // 0: every core
};

// Rows of the sweep, spread over the best candidates' weights.
constexpr size_t kSweepRows = 21;

// The sweep reads every record's best candidate in this process.
int jobsOf(const LinkOptions &options) {
  if (options.sweep) return 1;
  return options.jobs > 0 ? options.jobs : availableCores();
}

// The record's lines: "input reference weight link|below", or "input - - none".
std::string linesOf(const LinkedRecord &linked) {
  std::string number = std::to_string(linked.input);
  if (linked.candidates.empty()) return number + "\t-\t-\tnone\n";
  std::string lines;
  for (const LinkedRecord::Candidate &candidate : linked.candidates)
    lines += number + '\t' + std::to_string(candidate.reference) + '\t' + std::to_string(candidate.weight) + '\t' +
             (candidate.isLink ? "link" : "below") + '\n';
  return lines;
}

std::string percent(long part, long whole) {
  if (whole == 0) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

void printSummary(const LinkCounts &counts, long maxCandidates, const std::string &truthPath, size_t truePairs) {
  std::fprintf(stderr, "input records      %ld\nreference records  %ld\ncandidate pairs    %ld\nlinks found        %ld\n",
               counts.inputRecords, counts.referenceRecords, counts.candidatePairs, counts.links);
  if (counts.casesCut > 0)
    std::fprintf(stderr, "%ld input records had more than %ld candidates (max_candidates); the rest were not scored\n",
                 counts.casesCut, maxCandidates);
  if (truthPath.empty()) return;
  std::fprintf(stderr, "true links         %ld of %zu true pairs (%s)\nprecision          %s\nrecall             %s\n",
               counts.trueLinks, truePairs, truthPath.c_str(), percent(counts.trueLinks, counts.links).c_str(),
               percent(counts.trueLinks, static_cast<long>(truePairs)).c_str());
}

// Where the links go: the option's file, else the configuration's (whose
// folders are made), else standard output.
std::string outputPathOf(const LinkOptions &options, const std::string &configured) {
  if (!options.output.empty()) return options.output;
  if (!configured.empty()) makeFolders(folderOf(configured));
  return configured;
}

std::string csvOf(const LinkRow &fields) {
  CsvRow row;
  for (const std::string &field : fields) row.add(field);
  return row.take();
}

std::string rowsOf(const LinkRun &run, const LinkedRecord &linked, bool explain, double share) {
  std::string rows;
  for (const LinkRow &row : linkRows(run, linked, explain, share)) rows += csvOf(row);
  return rows;
}

// Bytes that were not UTF-8, once for each file.
void reportDecoding(const std::string &name, const SourceCounts &counts, const std::string &configPath) {
  const DecodeReport &report = counts.decode;
  if (report.invalidBytes == 0) return;
  endLibraryLine();
  std::fprintf(stderr,
               "%s: %zu bytes are not UTF-8 (the first on line %ld) and were read as '?'; if the file is "
               "Windows-1252, set encoding = \"cp1252\" for it in %s\n",
               name.c_str(), report.invalidBytes, report.firstLine, configPath.c_str());
}

// The candidate pairs each blocking key gave, and the records whose block
// under it was larger than max_block.
void printBlockCounts(const LinkRun &run, long maxBlock) {
  const std::vector<BlockingKey> &blocks = run.layout()->blocks;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const BlockCounts &counts = run.counts().blocks.at(b);
    std::fprintf(stderr, "key %-14s %ld candidate pairs", blocks[b].index.c_str(), counts.candidatePairs);
    if (counts.skippedRecords > 0)
      std::fprintf(stderr, "; skipped for %ld records, whose block had more than %ld records (max_block)",
                   counts.skippedRecords, maxBlock);
    std::fputc('\n', stderr);
  }
}

void showLayout(const ColumnConfig &config) {
  DerivedLayout layout = deriveLayout(config);
  std::printf("%s\n%s\n%s\n%s\n", specificationText(layout).c_str(), dictionaryText(layout).c_str(),
              rulesText(layout).c_str(), fieldMapText(layout).c_str());
}

void checkSweep(const LinkOptions &options, const std::string &truthPath) {
  if (options.sweep && truthPath.empty())
    failUsage(options.config + ": --sweep needs the true pairs: give --truth FILE or truth in the configuration");
}

void printSweep(const CutoffSweep &sweep, size_t truePairs) {
  long pairs = static_cast<long>(truePairs);
  std::fprintf(stderr, "\n%s", sweepText(sweep.rows(pairs, kSweepRows), sweep.best(pairs)).c_str());
}

void runColumnLink(const LinkOptions &options, const CommonOptions &common) {
  ColumnConfig config = readColumnConfig(options.config);
  if (options.showLayout) return showLayout(config);
  std::string truthPath = options.truth.empty() ? config.truth : options.truth;
  checkSweep(options, truthPath);
  TrueIdPairs truth = truthPath.empty() ? TrueIdPairs() : readTrueIdPairs(truthPath);
  size_t truePairs = truth.size();
  TrueIdPairs sweepTruth = options.sweep ? truth : TrueIdPairs();
  CutoffSweep sweep;
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  LinkRun run(config, std::move(truth), progress);
  if (options.explain) run.explain();
  OutputFile output(outputPathOf(options, config.output));
  output.write(csvOf(linksHeader(*run.layout(), options.explain)));

  run.indexReference();
  linkInWorkers(
      run, jobsOf(options), options.all,
      [&](const LinkedRecord &linked) {
        if (options.sweep && !linked.candidates.empty())
          sweep.add(linked.candidates[0].weight,
                    sweepTruth.count({linked.inputId, linked.candidates[0].referenceId}) != 0);
        return rowsOf(run, linked, options.explain, config.matchShare);
      },
      [&output](const std::string &rows) { output.write(rows); });
  run.finish();
  output.close();
  reportDecoding(run.referenceSource()->name(), run.referenceSource()->counts(), config.path);
  reportDecoding(run.inputSource()->name(), run.inputCounts(), config.path);
  printSummary(run.counts(), config.maxCandidates, truthPath, truePairs);
  printBlockCounts(run, config.maxBlock);
  std::fprintf(stderr, "values cut         %ld\ninvalid bytes      %ld\n", run.counts().cutValues,
               run.counts().invalidBytes);
  if (options.sweep) printSweep(sweep, truePairs);
}

void runLink(const LinkOptions &options, const CommonOptions &common) {
  if (isColumnConfig(options.config)) return runColumnLink(options, common);
  if (options.explain || options.showLayout)
    failUsage(options.config + ": --explain and --show-layout need the configuration by column names");
  LinkConfig config = readLinkConfig(options.config);
  std::string truthPath = options.truth.empty() ? config.truth : options.truth;
  checkSweep(options, truthPath);
  TruePairs truth = truthPath.empty() ? TruePairs() : readTruePairs(truthPath);
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  LinkRun run(config, truth, progress);
  OutputFile output(outputPathOf(options, config.output));
  CutoffSweep sweep;

  run.indexReference();
  linkInWorkers(
      run, jobsOf(options), options.all,
      [&](const LinkedRecord &linked) {
        if (options.sweep && !linked.candidates.empty())
          sweep.add(linked.candidates[0].weight, truth.count({linked.input, linked.candidates[0].reference}) != 0);
        return linesOf(linked);
      },
      [&output](const std::string &lines) { output.write(lines); });
  run.finish();
  output.close();
  printSummary(run.counts(), config.maxCandidates, truthPath, truth.size());
  if (options.sweep) printSweep(sweep, truth.size());
}

}  // namespace

void addLinkCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<LinkOptions>();
  CLI::App *command = app.add_subcommand(
      "link", "Standardize two files, index the reference file, and link each input record to its best candidate");
  command->add_option("CONFIG", options->config, "link configuration (TOML)")->required()->check(CLI::ExistingFile);
  command->add_option("--truth", options->truth,
                      "file of true pairs (input and reference record numbers; by column names: a CSV of ids)")
      ->check(CLI::ExistingFile);
  command->add_option("-o,--output", options->output, "output file (default: the configuration's, else standard output)");
  command->add_option("-j,--jobs", options->jobs,
                      "worker processes linking the input (default: one for each core); the output is the same for any")
      ->check(CLI::Range(1, 4096));
  command->add_flag("--all", options->all, "a line for every candidate at or above the cutoff");
  command->add_flag("--explain", options->explain,
                    "by column names: each comparison's weight and the two standardized values");
  command->add_flag("--show-layout", options->showLayout,
                    "by column names: print the derived specification, dictionary, rules and fields, and stop");
  command->add_flag("--sweep", options->sweep,
                    "with true pairs: precision, recall and F1 at a range of cutoffs, and the best");
  command->footer(
      "Writes one tab-separated line per input record: its record number, the best candidate's, the weight "
      "and link, below (the cutoff) or none (no candidate). A configuration by column names gives a CSV file: "
      "input_id,reference_id,weight,probability,status,tie (the probability needs match_share). The summary goes to standard error.");
  command->callback([options, &common, &run] { run = [options, &common] { runLink(*options, common); }; });
}

}  // namespace vorn::cli
