// vorn link: links each record of an input file to its best candidate
// among the records of a reference file (pipeline/link), writes a line per
// input record and prints the summary.
#include <cstdio>
#include <memory>

#include "commands.h"
#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/session.h"
#include "pipeline/link/link_run.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

struct LinkOptions {
  std::string config;
  std::string truth;
  std::string output;
  bool all = false;
};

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

void printSummary(const LinkCounts &counts, const LinkConfig &config, const std::string &truthPath,
                  const TruePairs &truth) {
  std::fprintf(stderr, "input records      %ld\nreference records  %ld\ncandidate pairs    %ld\nlinks found        %ld\n",
               counts.inputRecords, counts.referenceRecords, counts.candidatePairs, counts.links);
  if (counts.casesCut > 0)
    std::fprintf(stderr, "%ld input records had more than %ld candidates (max_candidates); the rest were not scored\n",
                 counts.casesCut, config.maxCandidates);
  if (truthPath.empty()) return;
  std::fprintf(stderr, "true links         %ld of %zu true pairs (%s)\nprecision          %s\nrecall             %s\n",
               counts.trueLinks, truth.size(), truthPath.c_str(), percent(counts.trueLinks, counts.links).c_str(),
               percent(counts.trueLinks, static_cast<long>(truth.size())).c_str());
}

void runLink(const LinkOptions &options, const CommonOptions &common) {
  LinkConfig config = readLinkConfig(options.config);
  std::string truthPath = options.truth.empty() ? config.truth : options.truth;
  TruePairs truth = truthPath.empty() ? TruePairs() : readTruePairs(truthPath);
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  LinkRun run(config, truth, progress);
  std::string outputPath = options.output.empty() ? config.output : options.output;
  if (options.output.empty() && !outputPath.empty()) makeFolders(folderOf(outputPath));
  OutputFile output(outputPath);

  run.indexReference();
  run.linkInput(options.all, [&output](const LinkedRecord &linked) { output.write(linesOf(linked)); });
  run.finish();
  output.close();
  printSummary(run.counts(), config, truthPath, truth);
}

}  // namespace

void addLinkCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<LinkOptions>();
  CLI::App *command = app.add_subcommand(
      "link", "Standardize two files, index the reference file, and link each input record to its best candidate");
  command->add_option("CONFIG", options->config, "link configuration (TOML)")->required()->check(CLI::ExistingFile);
  command->add_option("--truth", options->truth, "file of true pairs (input and reference record numbers)")
      ->check(CLI::ExistingFile);
  command->add_option("-o,--output", options->output, "output file (default: the configuration's, else standard output)");
  command->add_flag("--all", options->all, "a line for every candidate at or above the cutoff");
  command->footer(
      "Writes one tab-separated line per input record: its record number, the best candidate's, the weight "
      "and link, below (the cutoff) or none (no candidate). The summary goes to standard error.");
  command->callback([options, &common, &run] { run = [options, &common] { runLink(*options, common); }; });
}

}  // namespace vorn::cli
