// vorn link: the whole road on two files. Both are standardized with one
// specification; the reference file's records are indexed on the blocking
// keys; each input record's candidates come from a query over those
// indexes and are scored under the rules; one line per input record names
// its best candidate, the weight and whether it reaches the cutoff.
//
// A record, for the case dictionary, the blocking keys and the rules, is
// its key string (the KEYORDER keys one after another) followed by the
// record as read.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "pipeline/files/paths.h"
#include "pipeline/host/error.h"
#include "commands.h"
#include "index_files.h"
#include "index_rebuild.h"
#include "pipeline/config/link_config.h"
#include "pipeline/match/matcher.h"
#include "progress.h"
#include "pipeline/standardize/standardizer.h"
#include "pipeline/files/text_files.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

struct LinkOptions {
  std::string config;
  std::string truth;
  std::string output;
  bool all = false;
};

struct LinkCounts {
  long inputRecords = 0;
  long referenceRecords = 0;
  long candidatePairs = 0;
  long casesCut = 0;  // input records with more candidates than max_candidates
  long links = 0;
  long trueLinks = 0;
};

using TruePairs = std::set<std::pair<long, long>>;

// What the run holds between its passes.
struct LinkRun {
  LinkRun(const LinkConfig &config, const CommonOptions &common)
      : config(config), common(common), dictName(dictionaryNameOf(config.dictionary)) {}

  const LinkConfig &config;
  const CommonOptions &common;
  std::string dictName;
  MatchKeys caseKeys;  // the case dictionary, read by the blocking keys and the matcher
  std::unique_ptr<Catalogue> catalogue;  // outlives the sequences it names
  std::unique_ptr<IndexRebuild> rebuild;
  std::vector<std::unique_ptr<IndexSequence>> indexes;
  std::vector<std::string> references;  // by record number - 1
  size_t longestReference = 1;
  LinkCounts counts;
};

TruePairs readTruth(const std::string &path) {
  TruePairs pairs;
  LineReader reader(path);
  std::string line;
  while (reader.next(line)) {
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    long input = 0;
    long reference = 0;
    char rest = '\0';
    if (std::sscanf(line.c_str(), "%ld %ld %c", &input, &reference, &rest) != 2 || input < 1 || reference < 1)
      failInput(at(path, reader.lineNumber()) + "a true pair is two record numbers");
    pairs.insert({input, reference});
  }
  return pairs;
}

void openIndexes(LinkRun &run) {
  run.catalogue = std::make_unique<Catalogue>(run.config.catalogue, "delete it and run vorn link again");
  makeIndexFolders(*run.catalogue);
  std::vector<std::string> names;
  for (const BlockingKey &block : run.config.blocks) names.push_back(block.index);
  run.rebuild = std::make_unique<IndexRebuild>(*run.catalogue, names);
  for (const BlockingKey &block : run.config.blocks) {
    run.indexes.push_back(std::make_unique<IndexSequence>(*run.catalogue, block.index, IndexSequence::kReadWrite,
                                                          block.keyType, block.keyLength));
    run.indexes.back()->recreate();
  }
}

// Puts the standardized record into the case dictionary's record.
std::string viewRecord(LinkRun &run, const Standardizer &standardizer, RecordView &view, std::string &raw) {
  raw = standardizer.rawRecord();
  std::string text = standardizer.recordText();
  run.caseKeys.setRecord(run.dictName, text);
  view.raw = &raw;
  view.matchKeys = &run.caseKeys;
  view.dictName = run.dictName;
  return text;
}

void indexReference(LinkRun &run, const SpecFile &spec) {
  Standardizer standardizer(spec, readingFile(run.config.reference));
  Progress progress("reference records", run.common.quiet);
  RecordView view;
  std::string raw;
  while (standardizer.next()) {
    std::string text = viewRecord(run, standardizer, view, raw);
    for (size_t b = 0; b < run.config.blocks.size(); ++b) {
      std::string key = buildKey(run.config.blocks[b].key, view);
      if (!key.empty()) run.indexes[b]->insert(key, static_cast<uint32_t>(standardizer.recordNumber()));
    }
    run.longestReference = std::max(run.longestReference, text.size());
    run.references.push_back(std::move(text));
    progress.add();
  }
  for (const auto &index : run.indexes) index->flush();
  run.counts.referenceRecords = static_cast<long>(run.references.size());
}

// The query for the candidates of a record: an OR of its blocking keys.
std::string candidateQuery(const LinkRun &run, const RecordView &view) {
  std::string query;
  for (size_t b = 0; b < run.config.blocks.size(); ++b) {
    std::string key = buildKey(run.config.blocks[b].key, view);
    if (key.empty()) continue;
    if (!query.empty()) query += " / ";
    query += run.config.blocks[b].index + " = \"" + key + "\"" + (run.config.blocks[b].fuzzy ? "?" : "");
  }
  return query;
}

const char *statusOf(int weight, float cutoff) { return weight >= cutoff ? "link" : "below"; }

// Scores the candidates of one input record and writes its lines.
void linkRecord(LinkRun &run, Matcher &matcher, long record, const std::vector<uint32_t> &candidates,
                const LinkOptions &options, float cutoff, const TruePairs &truth, OutputFile &output) {
  std::string number = std::to_string(record);
  if (candidates.empty()) return output.write(number + "\t-\t-\tnone\n");
  matcher.startCase(static_cast<int>(run.longestReference));
  for (uint32_t pointer : candidates) matcher.add(run.references[pointer - 1], static_cast<long>(pointer));
  run.counts.candidatePairs += matcher.candidateCount();
  std::vector<ScoredCandidate> ranked = matcher.rank(options.all ? Matcher::kMaxCandidates : 1);
  for (size_t place = 0; place < ranked.size(); ++place) {
    const ScoredCandidate &scored = ranked[place];
    bool isLink = scored.weight >= cutoff;
    if (place > 0 && !isLink) break;
    output.write(number + '\t' + std::to_string(scored.number) + '\t' + std::to_string(scored.weight) + '\t' +
                 statusOf(scored.weight, cutoff) + '\n');
    if (!isLink) break;
    ++run.counts.links;
    if (truth.count({record, scored.number}) != 0) ++run.counts.trueLinks;
  }
}

void linkInput(LinkRun &run, const SpecFile &spec, Matcher &matcher, const LinkOptions &options, float cutoff,
               const TruePairs &truth, OutputFile &output) {
  Standardizer standardizer(spec, readingFile(run.config.input));
  Progress progress("input records", run.common.quiet);
  RecordView view;
  std::string raw;
  size_t limit = static_cast<size_t>(run.config.maxCandidates);
  while (standardizer.next()) {
    viewRecord(run, standardizer, view, raw);
    std::string query = candidateQuery(run, view);
    std::vector<uint32_t> candidates;
    if (!query.empty()) candidates = run.indexes[0]->query(query, run.config.fuzzyThreshold, limit + 1);
    if (candidates.size() > limit) {
      candidates.resize(limit);
      ++run.counts.casesCut;
    }
    linkRecord(run, matcher, standardizer.recordNumber(), candidates, options, cutoff, truth, output);
    progress.add();
  }
  run.counts.inputRecords = standardizer.recordNumber();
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
  TruePairs truth = truthPath.empty() ? TruePairs() : readTruth(truthPath);
  LibrarySession session(clearProgressLine);
  SpecFile spec(config.spec);
  LinkRun run(config, common);
  run.caseKeys.loadDictionary(run.dictName, config.dictionary);
  Matcher matcher(run.caseKeys.context(), config.rules, run.dictName);
  float cutoff = config.hasCutoff ? config.cutoff : matcher.cutoff();
  if (cutoff < 0) failInput(config.rules + ": the rules have no CUTOFF; give one there or as cutoff in " + config.path);
  std::string outputPath = options.output.empty() ? config.output : options.output;
  if (options.output.empty() && !outputPath.empty()) makeFolders(folderOf(outputPath));
  OutputFile output(outputPath);

  openIndexes(run);
  indexReference(run, spec);
  linkInput(run, spec, matcher, options, cutoff, truth, output);
  for (const auto &index : run.indexes) index->close();
  run.rebuild->commit();
  output.close();
  printSummary(run.counts, config, truthPath, truth);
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
