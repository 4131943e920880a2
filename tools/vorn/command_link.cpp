// vorn link: links each record of an input file to its best candidate
// among the records of a reference file (pipeline/link), writes a line per
// input record (a CSV row by ids in the form by column names) and prints
// the summary.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "commands.h"
#include "pipeline/config/column_config.h"
#include "pipeline/files/csv_writer.h"
#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "pipeline/layout/layout_texts.h"
#include "link_summary.h"
#include "pipeline/link/clusters.h"
#include "pipeline/link/kept_run.h"
#include "pipeline/link/link_rows.h"
#include "pipeline/link/link_run.h"
#include "pipeline/link/parallel_link.h"
#include "pipeline/link/run_clusters.h"
#include "pipeline/parallel/jobs.h"
#include "pipeline/train/cutoff_sweep.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

// Links records in one of four ways: by record numbers, by column names, as a dedupe of one file,
// or as a dedupe on a kept index. runLink, runColumnForm and runDedupe choose the way from the
// configuration and the options. The chosen function sets up a LinkRun, streams results through
// callbacks into the output files, closes them and only then prints its figures. Links may go to
// standard output, so the figures of a linking run go to standard error. With --blocks, runBlocks
// counts what the blocking keys find and no links file is opened.
struct LinkOptions {
  std::string config;
  std::string truth;
  std::string output;
  std::string candidates;
  // In a plain run this replaces the path of the configured file; in a dedupe on a kept index it
  // is the file of records to add.
  std::string input;
  bool all = false;
  bool explain = false;
  bool showLayout = false;
  bool blocks = false;
  bool sweep = false;
  bool replace = false;
  int jobs = 0;  // 0: every core
};

// Rows of the sweep, spread over the best candidates' weights.
constexpr size_t kSweepRows = 21;

// The default 0, or no --jobs, becomes the number of cores.
int jobsOf(const LinkOptions &options) { return options.jobs > 0 ? options.jobs : availableCores(); }

// The record's lines: "input reference weight link|below", or "input - - none".
std::string linesOf(const LinkedRecord &linked) {
  std::string number = std::to_string(linked.input);
  // A record without candidates still gets its line: record 7 gives 7, two dashes and none,
  // separated by tabs.
  if (linked.candidates.empty()) return number + "\t-\t-\tnone\n";
  std::string lines;
  // The input number is repeated on each line, so record 7 with two candidates gives two lines
  // that both start with 7.
  for (const LinkedRecord::Candidate &candidate : linked.candidates)
    lines += number + '\t' + std::to_string(candidate.reference) + '\t' + std::to_string(candidate.weight) + '\t' +
             (candidate.isLink ? "link" : "below") + '\n';
  return lines;
}

// Where the links go: the option's file, else the configuration's (whose
// folders are made), else standard output.
std::string outputPathOf(const LinkOptions &options, const std::string &configured) {
  if (!options.output.empty()) return options.output;
  // Folders are made here only for the path from the configuration; a path given with -o is
  // returned as it stands, and with neither the result is empty.
  if (!configured.empty()) makeFolders(folderOf(configured));
  return configured;
}

// No line end is added here or by the callers, so the text from take has to bring its own.
std::string csvOf(const LinkRow &fields) {
  CsvRow row;
  for (const std::string &field : fields) row.add(field);
  return row.take();
}

// Keeps the order of the rows; no rows give an empty text, and writing it adds nothing to the
// file.
std::string csvOf(const std::vector<LinkRow> &rows) {
  std::string text;
  for (const LinkRow &row : rows) text += csvOf(row);
  return text;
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
    // The counts and the layout's keys go by the same position: entry b of one belongs to entry b
    // of the other. at throws if the counts are the shorter of the two.
    const BlockCounts &counts = run.counts().blocks.at(b);
    std::fprintf(stderr, "key %-14s %ld candidate pairs", blocks[b].index.c_str(), counts.candidatePairs);
    if (counts.skippedRecords > 0)
      std::fprintf(stderr, "; skipped for %ld records, whose block had more than %ld records (max_block)",
                   counts.skippedRecords, maxBlock);
    std::fputc('\n', stderr);
  }
}

// Works from the configuration alone: it opens no session and no output file, and runs no linking.
void showLayout(const ColumnConfig &config) {
  DerivedLayout layout = deriveLayout(config);
  std::printf("%s\n%s\n%s\n%s\n", specificationText(layout).c_str(), dictionaryText(layout).c_str(),
              rulesText(layout).c_str(), fieldMapText(layout).c_str());
}

// Callers pass the path already resolved from the option and the configuration, and call this
// before reading the truth or opening the output, so a sweep without true pairs stops early.
void checkSweep(const LinkOptions &options, const std::string &truthPath) {
  if (options.sweep && truthPath.empty())
    failUsage(options.config + ": --sweep needs the true pairs: give --truth FILE or truth in the configuration");
}

// Recall is measured against all true pairs, including those that never became a best candidate.
// The sweep has seen only best candidates, so the total must come from outside.
void printSweep(const CutoffSweep &sweep, size_t truePairs) {
  long pairs = static_cast<long>(truePairs);
  std::fprintf(stderr, "\n%s", sweepText(sweep.rows(pairs, kSweepRows), sweep.best(pairs)).c_str());
}

// The figures of the blocking keys on standard output, instead of a link.
void runBlocks(LinkRun &run, int jobs, const std::string &truthPath, long truePairs) {
  run.keepKeys();
  indexInWorkers(run, jobs);
  // A dedupe compares the records of one file with one another, so there is no second file to
  // read.
  if (!run.isDedupe()) readInputInWorkers(run, jobs);
  BlockReport report = run.countBlocks(!truthPath.empty());
  run.finish();
  // countBlocks is told only whether there is a truth; the number of true pairs is filled in here,
  // before the report becomes text.
  report.truthPairs = truePairs;
  endLibraryLine();
  std::fputs(blockReportText(report, truthPath).c_str(), stdout);
}

// Passed to Clusters::write as its callback for warnings. It only prints, so a doubtful cluster is
// reported and the run goes on.
void warnOfCluster(const std::string &text) {
  endLibraryLine();
  std::fprintf(stderr, "warning: %s; a blocking key or a cutoff may join records that differ\n", text.c_str());
}

// Writes the clusters file (making its folders); gives the largest cluster.
ClusterSummary writeClusters(Clusters &clusters, const std::string &path) {
  makeFolders(folderOf(path));
  return clusters.write(path, warnOfCluster);
}

// The end of a run by column names: where the bytes were not UTF-8, the
// summary, the counts of cut values and invalid bytes.
void finishColumnRun(const LinkRun &run, const ColumnConfig &config, const SummaryContext &context) {
  reportDecoding(run.referenceSource()->name(), run.referenceCounts(), config.path);
  // The input source may be null, since a dedupe has its one file as the reference; without this
  // test the name would be read through a null pointer.
  if (run.inputSource() != nullptr) reportDecoding(run.inputSource()->name(), run.inputCounts(), config.path);
  printSummary(run.counts(), context);
  printBlockCounts(run, config.maxBlock);
  std::fprintf(stderr, "values cut         %ld\ninvalid bytes      %ld\n", run.counts().cutValues,
               run.counts().invalidBytes);
}

// What becomes of each linked record: its rows, and its id and links for
// the clusters.
struct LinkOutputs {
  // The first three members are references, so the run, the options and the output file must
  // outlive this object.
  const LinkRun &run;
  const LinkOptions &options;
  OutputFile &links;
  // Grows with each record taken and is read by linkClusters once the last one is in.
  LinkedIds linked;

  // The configuration's match share, which linkRows needs for the probability column.
  double share;

  // Rows go out at once, while ids and links stay in memory for the clusters. A record must be
  // taken only once, or its rows would appear twice.
  void take(const LinkedRecord &record) {
    links.write(csvOf(linkRows(run, record, options.explain, share)));
    linked.add(record);
  }
};

void runColumnLink(const LinkOptions &options, const CommonOptions &common, const ColumnConfig &config) {
  // The command line wins over the configuration; if both are empty the run has no truth, and the
  // number of true pairs is 0.
  std::string truthPath = options.truth.empty() ? config.truth : options.truth;
  checkSweep(options, truthPath);
  TrueIdPairs truth = truthPath.empty() ? TrueIdPairs() : readTrueIdPairs(truthPath);
  // Counted now because truth is moved into the run below and its size means nothing afterwards.
  long truePairs = static_cast<long>(truth.size());
  // The sweep looks pairs up while linking, after truth has been moved away, so it needs its own
  // copy. Without --sweep no copy is made.
  TrueIdPairs sweepTruth = options.sweep ? truth : TrueIdPairs();
  CutoffSweep sweep;
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  LinkRun run(config, std::move(truth), progress);
  if (options.explain) run.explain();
  // Returns before the output is opened, so --blocks leaves an existing links file as it was.
  if (options.blocks) return runBlocks(run, jobsOf(options), truthPath, truePairs);
  OutputFile output(outputPathOf(options, config.output));
  // Written before any linking, so a run that finds nothing still leaves a file with its header.
  output.write(csvOf(linksHeader(*run.layout(), options.explain)));
  std::unique_ptr<OutputFile> candidates;
  if (!options.candidates.empty()) {
    // Has to be set before linking starts, so that the scored pairs are there when scoredRows asks
    // for them.
    run.keepScored();
    candidates = std::make_unique<OutputFile>(options.candidates);
    candidates->write(csvOf(pairsHeader(run, false, options.explain)));
  }
  LinkOutputs outputs = {run, options, output, {}, config.matchShare};
  // These three uses need each LinkedRecord itself: one to one holds them all, the candidates file
  // takes their scored rows, and the clusters take their ids. When none applies, finished CSV text
  // is enough.
  bool needsRecords = config.oneToOne || candidates || !config.clusters.empty();

  // Without a kept index the reference is indexed for this run; with one, the index in that folder
  // is opened instead.
  if (config.index.empty())
    indexInWorkers(run, jobsOf(options));
  else
    run.openReference(config.index);
  std::vector<LinkedRecord> held;  // one to one: every record, until all are linked
  // One to one asks for every candidate even without --all, since which links stay is settled only
  // when all records are linked.
  bool every = options.all || config.oneToOne;
  auto take = [&](const LinkedRecord &linked) {
    // Only the first candidate, the best, enters the sweep. If input A has R7 first, the pair (A,
    // R7) is looked up in the truth and goes in as true or false with its weight; a record without
    // candidates adds nothing.
    if (options.sweep && !linked.candidates.empty())
      sweep.add(linked.candidates[0].weight, sweepTruth.count({linked.inputId, linked.candidates[0].referenceId}) != 0);
    // Written before one to one makes its choice, so this file also shows pairs that may be
    // missing from the links.
    if (candidates) candidates->write(csvOf(scoredRows(run, linked, options.explain)));
    // Rows written now could not be taken back, so under one to one the record is only held until
    // the choice is made.
    if (config.oneToOne)
      held.push_back(linked);
    else
      outputs.take(linked);
  };
  // The sweep is filled inside take, so it needs whole records too. In the other branch the first
  // callback turns a record into CSV text and the second writes that text; take is not called, and
  // outputs.linked stays empty, which is why a clusters file forces the first branch.
  if (needsRecords || options.sweep)
    linkRecordsInWorkers(run, jobsOf(options), every, take);
  else
    linkInWorkers(
        run, jobsOf(options), every,
        [&](const LinkedRecord &linked) { return csvOf(linkRows(run, linked, options.explain, config.matchShare)); },
        [&output](const std::string &rows) { output.write(rows); });
  // Needs all records at once, as a choice for one can depend on another; it must run after the
  // last record is linked and before any held row is written.
  if (config.oneToOne) run.keepOneToOne(held);
  // Without one to one held is empty, because take has already passed the records on, so nothing
  // is written twice.
  for (const LinkedRecord &linked : held) outputs.take(linked);
  run.finish();
  output.close();
  if (candidates) candidates->close();
  // The last value, -1, means that no clusters were made; it is replaced below if the
  // configuration names a clusters file.
  SummaryContext context = {false, config.maxCandidates, truthPath, truePairs, -1};
  if (!config.clusters.empty()) {
    Clusters clusters = linkClusters(run, outputs.linked);
    context.largestCluster = writeClusters(clusters, config.clusters).largest;
  }
  finishColumnRun(run, config, context);
  if (options.sweep) printSweep(sweep, static_cast<size_t>(truePairs));
}

// The kept links as pairs, without weights (a link's weight is that of the
// run that found it).
void writeKeptLinks(const LinkRun &run, OutputFile &output) {
  const std::vector<KeptRecord> &records = run.keptIndex()->records().records;
  // Links hold record numbers that count from 1, hence the minus 1: if records[4] has the link 2,
  // the row names the ids of records[1] and records[4]. A 0 must not occur, as it would wrap round
  // to an index far outside the list.
  for (size_t r = 0; r < records.size(); ++r)
    for (uint32_t earlier : records[r].links)
      output.write(csvOf(std::vector<LinkRow>{{records[earlier - 1].id, records[r].id, "", "link"}}));
}

// The records a change paired again, and whether it paired them in one
// dedupe of all.
void printPairedAgain(const KeptChange &change) {
  std::fprintf(stderr, "paired again       %ld of %ld", change.pairedAgain, change.live);
  // The share is a fraction, so 0.25 prints as 25%.
  if (change.wholeDedupe)
    std::fprintf(stderr, " (one dedupe of all: the change reached more than %.0f%% of the records)",
                 change.wholeDedupeShare * 100);
  std::fputc('\n', stderr);
}

// Dedupe mode on the kept index: with --input the records of that file
// paired with the kept records and with one another, and added; else the
// kept links. Then the clusters of every live record.
void runKeptDedupe(const LinkOptions &options, const CommonOptions &common, const ColumnConfig &config) {
  bool adding = !options.input.empty();
  // Only a truth given on the command line is refused. One named in the configuration is left
  // unused, as the run below is built with empty pairs.
  if (options.blocks || options.sweep || !options.truth.empty())
    failUsage(config.path + ": --blocks, --sweep and --truth dedupe the records file: leave index out for them");
  // Without new records nothing is scored: there are no comparisons to explain, no candidates to
  // list and no record to replace.
  if (!adding && (options.explain || !options.candidates.empty() || options.replace))
    failUsage(config.path + ": --explain, --candidates and --replace need --input NEW.csv, the records to add");
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  LinkRun run(config, TrueIdPairs(), progress);
  if (options.explain) run.explain();
  OutputFile output(outputPathOf(options, config.output));
  output.write(csvOf(pairsHeader(run, true, options.explain)));
  std::unique_ptr<OutputFile> candidates;
  if (!options.candidates.empty()) {
    candidates = std::make_unique<OutputFile>(options.candidates);
    candidates->write(csvOf(pairsHeader(run, false, options.explain)));
  }
  long pairs = 0;
  KeptChange change;
  if (adding) {
    // Scored pairs arrive in batches. Each goes to the candidates file if there is one, but only
    // links go to the output and into the count of pairs, so the two files can differ in length.
    change = addToKeptIndex(run, config.index, options.input, options.replace, [&](const std::vector<ScoredPair> &scored) {
      for (const ScoredPair &pair : scored) {
        if (candidates) candidates->write(csvOf(pairRow(run, pair, false, options.explain)));
        if (!pair.isLink) continue;
        output.write(csvOf(pairRow(run, pair, true, options.explain)));
        ++pairs;
      }
    }, kReplaceAdvice, jobsOf(options));
  } else {
    // With nothing to add, the index is opened and its stored links are written as they are.
    run.openReference(config.index);
    writeKeptLinks(run, output);
    run.finish();
  }
  output.close();
  if (candidates) candidates->close();
  const KeptRecords &records = run.keptIndex()->records();
  // The list also holds records that are no longer live, so its size would be too large and the
  // live ones are counted.
  long live = std::count_if(records.records.begin(), records.records.end(), [](const KeptRecord &r) { return r.live; });
  // live is the count after the change, and added includes the replacements, so the count before
  // is live minus added plus replaced. With 105 live after adding 10, of which 5 replaced old
  // records, 100 were kept before.
  std::fprintf(stderr, "kept records       %ld\nnew records        %ld\n", live - change.added + change.replaced,
               change.added);
  if (change.replaced > 0) std::fprintf(stderr, "replaced records   %ld\n", change.replaced);
  if (adding) std::fprintf(stderr, "pairs found        %ld\n", pairs);
  if (adding) printPairedAgain(change);
  // The clusters are optional and come last, when the links file is closed and the other figures
  // are printed.
  if (config.clusters.empty()) return;
  Clusters clusters = keptClusters(records);
  ClusterSummary summary = writeClusters(clusters, config.clusters);
  std::fprintf(stderr, "clusters           %ld\nlargest cluster    %ld\n", summary.clusters, summary.largest);
}

void runDedupe(const LinkOptions &options, const CommonOptions &common, const ColumnConfig &config) {
  // A configured index sends the whole run the other way before any truth is loaded.
  if (!config.index.empty()) return runKeptDedupe(options, common, config);
  std::string truthPath = options.truth.empty() ? config.truth : options.truth;
  DedupeTruth truth = truthPath.empty() ? DedupeTruth() : DedupeTruth(truthPath, config.truthKind);
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  // The pairs given here are empty on purpose: a dedupe gets its truth through judgeBy, as a
  // DedupeTruth.
  LinkRun run(config, TrueIdPairs(), progress);
  // Must come before the next statement, which moves truth into the run.
  long truePairs = truth.pairCount();
  run.judgeBy(std::move(truth));
  if (options.explain) run.explain();
  if (options.blocks) return runBlocks(run, jobsOf(options), truthPath, truePairs);
  OutputFile output(outputPathOf(options, config.output));
  output.write(csvOf(pairsHeader(run, true, options.explain)));
  std::unique_ptr<OutputFile> candidates;
  if (!options.candidates.empty()) {
    candidates = std::make_unique<OutputFile>(options.candidates);
    candidates->write(csvOf(pairsHeader(run, false, options.explain)));
  }
  // Holds just the two records of each link, which is what the clusters are made from; weights go
  // only to the files.
  std::vector<RecordLink> links;

  indexInWorkers(run, jobsOf(options));
  dedupeInWorkers(run, jobsOf(options), [&](const std::vector<ScoredPair> &pairs) {
    for (const ScoredPair &pair : pairs) {
      if (candidates) candidates->write(csvOf(pairRow(run, pair, false, options.explain)));
      // A pair that is no link has reached the candidates file by now, and goes neither to the
      // output nor to the clusters.
      if (!pair.isLink) continue;
      output.write(csvOf(pairRow(run, pair, true, options.explain)));
      links.push_back({pair.first, pair.second});
    }
  });
  run.finish();
  output.close();
  if (candidates) candidates->close();
  // The leading true marks a dedupe, where the linking runs pass false; -1 again means no clusters
  // yet.
  SummaryContext context = {true, config.maxCandidates, truthPath, truePairs, -1};
  if (!config.clusters.empty()) {
    Clusters clusters = dedupeClusters(run, links);
    context.largestCluster = writeClusters(clusters, config.clusters).largest;
  }
  finishColumnRun(run, config, context);
}

void runColumnForm(const LinkOptions &options, const CommonOptions &common) {
  ColumnConfig config = readColumnConfig(options.config);
  // Only the path changes, and the other settings for that file stay as configured. A dedupe
  // replaces the path of its records, a link that of its input. On a kept index, runKeptDedupe
  // reads the option again as the file to add.
  if (!options.input.empty()) (config.dedupe ? config.records : config.input).path = options.input;
  // Comes before the choice of mode, so the layout can be shown for a link and for a dedupe alike.
  if (options.showLayout) return showLayout(config);
  if (config.dedupe) return runDedupe(options, common, config);
  runColumnLink(options, common, config);
}

void runLink(const LinkOptions &options, const CommonOptions &common) {
  if (isColumnConfig(options.config)) return runColumnForm(options, common);
  // The form by record numbers does not act on these options, so it refuses them rather than
  // dropping them silently.
  if (options.explain || options.showLayout || !options.candidates.empty() || !options.input.empty())
    failUsage(options.config + ": --explain, --show-layout, --candidates and --input need the configuration by column names");
  LinkConfig config = readLinkConfig(options.config);
  std::string truthPath = options.truth.empty() ? config.truth : options.truth;
  checkSweep(options, truthPath);
  TruePairs truth = truthPath.empty() ? TruePairs() : readTruePairs(truthPath);
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  // Here truth is not moved, because the sweep and the summary below still read it.
  LinkRun run(config, truth, progress);
  if (options.blocks) return runBlocks(run, jobsOf(options), truthPath, static_cast<long>(truth.size()));
  OutputFile output(outputPathOf(options, config.output));
  CutoffSweep sweep;

  // Must be done before linking, which looks for candidates in this index. Unlike the form by
  // column names, it does not go through indexInWorkers.
  run.indexReference();
  linkRecordsInWorkers(run, jobsOf(options), options.all, [&](const LinkedRecord &linked) {
    // As in the form by column names, only the best candidate counts, but the pair is looked up by
    // record numbers instead of ids.
    if (options.sweep && !linked.candidates.empty())
      sweep.add(linked.candidates[0].weight, truth.count({linked.input, linked.candidates[0].reference}) != 0);
    output.write(linesOf(linked));
  });
  run.finish();
  output.close();
  printSummary(run.counts(), {false, config.maxCandidates, truthPath, static_cast<long>(truth.size()), -1});
  if (options.sweep) printSweep(sweep, truth.size());
}

}  // namespace

void addLinkCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<LinkOptions>();
  CLI::App *command = app.add_subcommand(
      "link", "Standardize two files, index the reference file, and link each input record to its best candidate");
  // ExistingFile is tested while the command line is parsed, so a wrong path is reported before
  // any work starts.
  command->add_option("CONFIG", options->config, "link configuration (TOML)")->required()->check(CLI::ExistingFile);
  command->add_option("--truth", options->truth,
                      "file of true pairs (input and reference record numbers; by column names: a CSV of ids)")
      ->check(CLI::ExistingFile);
  command->add_option("--input", options->input,
                      "by column names: link the records of this file in place of the configuration's input")
      ->check(CLI::ExistingFile);
  command->add_option("-o,--output", options->output, "output file (default: the configuration's, else standard output)");
  // Starting at 1 keeps 0 free to mean that no number was given.
  command->add_option("-j,--jobs", options->jobs,
                      "worker processes (default: one for each core); what the run writes is the same for any")
      ->check(CLI::Range(1, 4096));
  command->add_flag("--sweep", options->sweep,
                    "with true pairs: precision, recall and F1 at a range of cutoffs, and the best");
  command->add_flag("--all", options->all,
                    "a line for every candidate at or above the cutoff (a dedupe run writes every such pair anyway)");
  command->add_option("--candidates", options->candidates,
                      "by column names: write every scored candidate pair with its weight to this CSV file");
  command->add_flag("--replace", options->replace,
                    "dedupe mode on a kept index, with --input: an id kept already has its record replaced");
  command->add_flag("--blocks", options->blocks, "print what each blocking key finds, without scoring, and stop");
  command->add_flag("--explain", options->explain,
                    "by column names: each comparison's weight and the two standardized values");
  command->add_flag("--show-layout", options->showLayout,
                    "by column names: print the derived specification, dictionary, rules and fields, and stop");
  command->footer(
      "Writes one tab-separated line per input record: its record number, the best candidate's, the weight "
      "and link, below (the cutoff) or none (no candidate). A configuration by column names gives a CSV file: "
      "input_id,reference_id,weight,probability,status,tie (the probability needs match_share); in dedupe mode id_1,id_2,weight,status for each pair at or "
      "above the cutoff. The summary goes to standard error.");
  // Parsing only stores the action. The closures share ownership of the options but refer to
  // common, which must live until the action has run.
  command->callback([options, &common, &run] { run = [options, &common] { runLink(*options, common); }; });
}

}  // namespace vorn::cli
