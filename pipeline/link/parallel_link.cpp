// Sharing out the passes of a link run.
#include "pipeline/link/parallel_link.h"

#include <cstring>
#include <memory>

#include "pipeline/files/run_folder.h"
#include "pipeline/host/error.h"
#include "pipeline/link/link_wire.h"
#include "pipeline/parallel/block_frames.h"
#include "pipeline/parallel/worker_pool.h"

namespace vorn::pipeline {
namespace {

// The counts a worker hands back, as a run of longs: those of its pass,
// each key's, then what reading its file cut and could not decode.
std::string countsText(const LinkCounts &counts, const SourceCounts &reading) {
  std::vector<long> numbers = {counts.inputRecords, counts.candidatePairs, counts.casesCut,
                               counts.links,        counts.trueLinks,      static_cast<long>(counts.blocks.size())};
  for (const BlockCounts &block : counts.blocks) numbers.insert(numbers.end(), {block.candidatePairs, block.skippedRecords});
  numbers.insert(numbers.end(), {reading.cutValues, static_cast<long>(reading.decode.invalidBytes), reading.decode.firstLine});
  return std::string(reinterpret_cast<const char *>(numbers.data()), numbers.size() * sizeof(long));
}

void readCounts(const std::string &text, LinkCounts &counts, SourceCounts &reading) {
  std::vector<long> numbers(text.size() / sizeof(long));
  std::memcpy(numbers.data(), text.data(), numbers.size() * sizeof(long));
  if (numbers.size() < 9 || numbers.size() != 9 + 2 * static_cast<size_t>(numbers[5]))
    failInput("a worker handed back counts of the wrong size");
  counts = {};
  counts.inputRecords = numbers[0];
  counts.candidatePairs = numbers[1];
  counts.casesCut = numbers[2];
  counts.links = numbers[3];
  counts.trueLinks = numbers[4];
  size_t at = 6;
  for (long b = 0; b < numbers[5]; ++b, at += 2) counts.blocks.push_back({numbers[at], numbers[at + 1]});
  reading.cutValues = numbers[at];
  reading.decode.invalidBytes = static_cast<size_t>(numbers[at + 1]);
  reading.decode.firstLine = numbers[at + 2];
}

constexpr long kBlockRecords = 256;

// What a pass does in a worker: the text of each record of its share, added
// to frames in order, each record counted in pass, and where a failure
// stands told to channel; gives the counts of reading its file, or null.
using ShareWork = std::function<const SourceCounts *(RecordSlice, FrameWriter &, ProgressPass &, WorkerChannel &)>;

// Runs work in jobs workers, hands take the text of each block of records
// in their order, and adds up the workers' counts; gives the first
// worker's counts of reading its file.
SourceCounts runShares(LinkRun &run, int jobs, const std::string &what, const ShareWork &work,
                       const std::function<void(const std::string &)> &take) {
  RunFolder folder("workers");
  auto worker = [&](int number, WorkerChannel &channel) {
    RecordSlice slice{jobs, number, kBlockRecords};
    run.reportTo(channel);
    run.clearPassCounts();
    FrameWriter frames(channel.output(), slice);
    const SourceCounts *reading = nullptr;
    {
      ProgressPass pass(channel, what);
      reading = work(slice, frames, pass, channel);
    }
    frames.finish();
    channel.setResult(countsText(run.counts(), reading ? *reading : SourceCounts()));
  };
  std::vector<WorkerOutput> outputs = runWorkers(jobs, folder, run.progress(), what, worker);
  std::vector<std::string> paths;
  for (const WorkerOutput &output : outputs) paths.push_back(output.path);
  mergeFrames(paths, take);
  SourceCounts first;
  for (size_t w = 0; w < outputs.size(); ++w) {
    LinkCounts counts;
    SourceCounts reading;
    readCounts(outputs[w].result, counts, reading);
    run.addWorkerCounts(counts);
    if (w == 0) first = reading;
  }
  return first;
}

// Standardizes the shares of a file in workers; hands take each record in
// the file's order. An empty share stays silent; the first worker's tells
// of an empty file.
SourceCounts standardizeShares(LinkRun &run, int jobs, bool reference, const std::string &what,
                               const std::function<void(StandardRecord &)> &take) {
  ShareWork work = [&](RecordSlice slice, FrameWriter &frames, ProgressPass &,
                       WorkerChannel &channel) -> const SourceCounts * {
    SlicedSource &share = run.shareFile(reference, slice);
    channel.placeFailures([&share] { return share.failurePlace(); });
    if (!reference) run.startInputPass();
    if (slice.worker == 0 || share.hasRecords())
      run.standardizeRecords(what, [&frames](StandardRecord &record) {
        std::string text;
        writeStandard(record, text);
        frames.add(record.number, text);
      });
    return &share.counts();
  };
  return runShares(run, jobs, what, work, [&take](const std::string &block) {
    WireReader reader(block, "a worker's records");
    while (!reader.atEnd()) {
      StandardRecord record = readStandard(reader);
      take(record);
    }
  });
}

// Where a worker's failure stands: the record at work. It outlives the
// work, for a failure may come after it.
std::function<long()> placeOf(const std::shared_ptr<long> &record) {
  return [record] { return *record; };
}

// A worker's pass over the records of a dedupe run that wanted marks (by
// record - 1), with the index opened again to read: the text of each
// record of its share (none for the records not wanted, whose blocks are
// framed all the same).
ShareWork overRecords(LinkRun &run, const std::vector<bool> &wanted, const std::function<std::string(uint32_t)> &textOf) {
  return [&run, &wanted, textOf](RecordSlice slice, FrameWriter &frames, ProgressPass &pass,
                                 WorkerChannel &channel) -> const SourceCounts * {
    auto place = std::make_shared<long>(0);
    channel.placeFailures(placeOf(place));
    run.reopenIndexesToRead();
    for (uint32_t record = 1; record <= run.records(); ++record) {
      if (!slice.owns(record)) continue;
      *place = record;
      frames.add(record, wanted[record - 1] ? textOf(record) : std::string());
      if (wanted[record - 1]) pass.add();
    }
    return nullptr;
  };
}

bool inWorkers(const LinkRun &run, int jobs) { return jobs > 1 && run.canShare(true); }

}  // namespace

void indexInWorkers(LinkRun &run, int jobs) {
  if (jobs <= 1 || !run.canShare(true)) return run.indexReference();
  run.prepareReference();
  run.openIndexes();
  run.setReferenceCounts(standardizeShares(run, jobs, true, "reference records",
                                           [&run](StandardRecord &record) { run.addReference(record); }));
  run.endReference();
}

void readInputInWorkers(LinkRun &run, int jobs) {
  if (run.holdsInput()) return;
  if (jobs <= 1 || !run.canShare(false)) return run.readInput();
  run.setInputCounts(standardizeShares(run, jobs, false, "input records",
                                       [&run](StandardRecord &record) { run.holdInput(record); }));
  run.markInputHeld();
}

void linkInWorkers(LinkRun &run, int jobs, bool every, const RowsOf &rowsOf,
                   const std::function<void(const std::string &)> &write) {
  if (jobs <= 1 || !run.canShare(false)) {
    run.linkInput(every, [&](const LinkedRecord &linked) { write(rowsOf(linked)); });
    return;
  }
  readInputInWorkers(run, jobs);
  run.closeIndexes();
  ShareWork work = [&](RecordSlice slice, FrameWriter &frames, ProgressPass &,
                       WorkerChannel &channel) -> const SourceCounts * {
    auto place = std::make_shared<long>(1);  // after the last record linked
    channel.placeFailures(placeOf(place));
    run.reopenIndexesToRead();
    run.linkShare(slice, every, [&](const LinkedRecord &record) {
      frames.add(record.input, rowsOf(record));
      *place = record.input + 1;
    });
    return nullptr;
  };
  runShares(run, jobs, "input records linked", work, write);
}

void linkRecordsInWorkers(LinkRun &run, int jobs, bool every, const std::function<void(const LinkedRecord &)> &take) {
  auto rowsOf = [](const LinkedRecord &linked) {
    std::string text;
    writeLinked(linked, text);
    return text;
  };
  auto write = [&take](const std::string &block) {
    WireReader reader(block, "a worker's links");
    while (!reader.atEnd()) take(readLinked(reader));
  };
  if (jobs <= 1 || !run.canShare(false)) return run.linkInput(every, take);
  linkInWorkers(run, jobs, every, rowsOf, write);
}

std::vector<std::vector<FoundRecord>> queryInWorkers(LinkRun &run, int jobs, const std::vector<bool> &wanted) {
  std::vector<std::vector<FoundRecord>> found(run.records());
  if (!inWorkers(run, jobs)) {
    for (uint32_t record = 1; record <= run.records(); ++record)
      if (wanted[record - 1]) found[record - 1] = run.foundWith(record);
    return found;
  }
  run.closeIndexes();
  ShareWork queries = overRecords(run, wanted, [&run](uint32_t record) {
    std::string text;
    writeFound(run.foundWith(record), text);
    return text;
  });
  size_t next = 0;
  runShares(run, jobs, "records queried", queries, [&](const std::string &block) {
    WireReader reader(block, "a worker's found records");
    for (; !reader.atEnd(); ++next) {
      while (next < wanted.size() && !wanted[next]) ++next;
      found.at(next) = readFound(reader);
    }
  });
  return found;
}

void scoreInWorkers(LinkRun &run, int jobs, const std::vector<bool> &wanted, const OthersOf &othersOf,
                    const std::function<void(const std::vector<ScoredPair> &)> &take) {
  if (!inWorkers(run, jobs)) {
    ProgressPass pass(run.progress(), "records paired");
    for (uint32_t record = 1; record <= run.records(); ++record) {
      if (!wanted[record - 1]) continue;
      std::vector<ScoredPair> pairs = run.scoreRecord(record, othersOf(record));
      if (!pairs.empty()) take(pairs);
      pass.add();
    }
    return;
  }
  run.closeIndexes();
  ShareWork scoring = overRecords(run, wanted, [&](uint32_t record) {
    std::string text;
    writePairs(run.scoreRecord(record, othersOf(record)), text);
    return text;
  });
  runShares(run, jobs, "records paired", scoring, [&](const std::string &block) {
    WireReader reader(block, "a worker's pairs");
    while (!reader.atEnd()) {
      std::vector<ScoredPair> pairs = readPairs(reader);
      if (!pairs.empty()) take(pairs);
    }
  });
}

// The queries in workers, whose found records the parent keeps; the scoring
// in workers again, each record's pairs taken from what every query found.
void dedupeInWorkers(LinkRun &run, int jobs, const std::function<void(const std::vector<ScoredPair> &)> &take) {
  if (!inWorkers(run, jobs)) return run.dedupeRecords(take);
  std::vector<bool> every(run.records(), true);
  std::vector<std::vector<FoundRecord>> found = queryInWorkers(run, jobs, every);
  scoreInWorkers(run, jobs, every, [&found](uint32_t record) { return newPairsOf(record, found); }, take);
}

}  // namespace vorn::pipeline
