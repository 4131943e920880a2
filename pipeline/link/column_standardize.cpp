// The standardize run by column names, in this process or in workers.
#include "pipeline/link/column_standardize.h"

#include <functional>

#include "pipeline/files/csv_writer.h"
#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/layout/derived_files.h"
#include "pipeline/layout/layout_texts.h"
#include "pipeline/link/file_record_source.h"
#include "pipeline/link/record_feed.h"
#include "pipeline/parallel/block_frames.h"
#include "pipeline/parallel/worker_pool.h"

namespace vorn::pipeline {
namespace {

// Turns the command's options into a one-process link configuration, so that a plain file can go
// through the layout, record source and standardizer of a link run. standardizeColumns builds
// these once, writes the header, then either streams the rows directly or has workers write
// numbered frames that are merged into the same output. standardizeSource is the loop shared by
// both routes, and its callback decides where a row goes.
constexpr const char *kProcess = "standardized";
// Slicing the input and framing the rows both use this size through one RecordSlice, so they agree
// on the blocks.
constexpr long kBlockRecords = 256;

RecordFileConfig fileOf(const ColumnStandardizeRun &run) {
  RecordFileConfig file;
  file.table = "--columns";
  file.path = run.input;
  std::string format = run.format;
  if (!run.separator.empty() && format == "fixed") failUsage("a fixed file has no separator: leave out --separator");
  if (run.separator.size() > 1) failUsage("--separator must be one character");
  // Only a lower-case .tsv ending selects tabs. Any other name, standard input's "-" included, is
  // read as csv, so a fixed file has to be declared by its format.
  if (format.empty()) format = run.input.size() > 4 && run.input.substr(run.input.size() - 4) == ".tsv" ? "tsv" : "csv";
  file.fixed = format == "fixed";
  // An explicit separator wins over the format's own: tsv with "|" splits at "|".
  file.separator = !run.separator.empty() ? run.separator[0] : format == "tsv" ? '\t' : ',';
  file.encoding = run.encoding == "cp1252" ? InputEncoding::kCp1252 : InputEncoding::kUtf8;
  file.ragged = run.ragged;
  file.idColumn = run.id;
  ColumnSource source;
  // The same key names the standardizer in configOf, which ties these columns to that process.
  source.key = kProcess;
  try {
    if (file.fixed) {
      if (!run.id.empty()) file.idRange = parseColumnRange(run.id);
      for (const std::string &column : run.columns) source.ranges.push_back(parseColumnRange(column));
    } else {
      source.names = run.columns;
    }
  } catch (const std::invalid_argument &error) {
    failUsage(std::string("--columns: ") + error.what());
  }
  file.columns.push_back(source);
  return file;
}

ColumnConfig configOf(const ColumnStandardizeRun &run) {
  ColumnConfig config;
  config.path = "vorn standardize";
  config.standardizers.push_back({kProcess, run.standardizer, 0});
  config.input = fileOf(run);
  // One file fills both sides of the configuration, so the layout is derived from the same columns
  // twice over.
  config.reference = config.input;
  return config;
}

std::string headerOf(const ColumnStandardizeRun &run, const DerivedLayout &layout) {
  CsvRow row;
  // The heading is the id option as given, which for a fixed file is its column range, such as
  // 1-8.
  row.add(run.id.empty() || layout.processes.empty() ? "record" : run.id);
  for (const DictionaryField &field : layout.processes.front().standardizer.fields) row.add(field.name);
  return row.take();
}

std::string rowOf(const SourceRecord &record, const std::string &keys, const DerivedLayout &layout) {
  CsvRow row;
  // Pass-through fields are skipped because the header has no column for them. The remaining
  // layout fields must come in dictionary order for values to stand under their headings.
  row.add(record.id);
  for (const LayoutField &field : layout.fields)
    if (!field.passThrough) row.add(fieldValue(field, keys));
  return row.take();
}

// Standardizes the records of source, handing take each one's number and row.
void standardizeSource(const SpecFile &spec, const DerivedLayout &layout, RecordSource &source,
                       ProgressSink &progress, const std::function<void(long, const std::string &)> &take) {
  // The standardizer reads its input through the feed's target, so the feed is made first and
  // outlives it.
  RecordFeed feed(&source);
  StandardizerFiles files;
  files.input = feed.target();
  files.inputName = source.name();
  Standardizer standardizer(spec, files);
  ProgressPass pass(progress, "records");
  while (nextRecord(standardizer, &feed)) {
    // Fetches the source record that belongs to the keys just produced, which supplies the id and
    // number for the row.
    SourceRecord record = feed.take();
    take(record.number, rowOf(record, standardizer.keys(), layout));
    pass.add();
  }
}

}  // namespace

void standardizeColumns(const ColumnStandardizeRun &run, ProgressSink &progress) {
  if (run.columns.empty()) failUsage("--columns: name the columns that make the standardizer's input");
  ColumnConfig config = configOf(run);
  DerivedLayout layout = deriveLayout(config);
  DerivedFiles derived(layout);
  SpecFile spec(derived.linkConfig(config).spec);
  TextCodec codec;
  FileRecordSource source(config.input, layout, codec);  // its columns are checked before any output
  OutputFile output(run.output);
  output.write(headerOf(run, layout));
  auto write = [&output](const std::string &rows) { output.write(rows); };
  // Standard input can be read only once, while each worker opens the input for itself, so "-"
  // stays in this process whatever the job count.
  if (run.jobs <= 1 || run.input == "-") {
    standardizeSource(spec, layout, source, progress, [&](long, const std::string &row) { write(row); });
  } else {
    RunFolder folder("workers");
    auto work = [&](int worker, WorkerChannel &channel) {
      RecordSlice slice{run.jobs, worker, kBlockRecords};
      FileRecordSource own(config.input, layout, codec);  // a stream of its own
      SlicedSource share(own, slice);
      // Lets a failure in this worker be reported with the place its own share had reached.
      channel.placeFailures([&share] { return share.failurePlace(); });
      FrameWriter frames(channel.output(), slice);
      // Worker 0 runs even with no records, so an empty input still passes through the
      // standardizer once. Other workers without records skip it but still finish their frames.
      if (worker == 0 || share.hasRecords())
        standardizeSource(spec, layout, share, channel, [&](long number, const std::string &row) { frames.add(number, row); });
      frames.finish();
    };
    std::vector<std::string> paths;
    for (const WorkerOutput &worker : runWorkers(run.jobs, folder, progress, "records", work)) paths.push_back(worker.path);
    // Workers finish in no fixed order; merging by frame restores the input order behind the
    // header already written.
    mergeFrames(paths, write);
  }
  output.close();
}

}  // namespace vorn::pipeline
