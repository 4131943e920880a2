// Sharing out the input pass of a link run.
#include "pipeline/link/parallel_link.h"

#include <cstring>

#include "pipeline/files/run_folder.h"
#include "pipeline/host/error.h"
#include "pipeline/parallel/block_frames.h"
#include "pipeline/parallel/worker_pool.h"

namespace vorn::pipeline {
namespace {

// The counts a worker hands back, as a run of longs: those of the input
// pass, each key's, then what reading the input cut and could not decode.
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

}  // namespace

void linkInWorkers(LinkRun &run, int jobs, bool every, const RowsOf &rowsOf,
                   const std::function<void(const std::string &)> &write) {
  if (jobs <= 1 || !run.canShareInput()) {
    run.linkInput(every, [&](const LinkedRecord &linked) { write(rowsOf(linked)); });
    return;
  }
  run.closeIndexes();
  RunFolder folder("workers");
  auto work = [&](int worker, WorkerChannel &channel) {
    RecordSlice slice{jobs, worker, kBlockRecords};
    run.reportTo(channel);
    SlicedSource &share = run.shareInput(slice);
    channel.placeFailures([&share] { return share.failurePlace(); });
    run.reopenIndexesToRead();
    FrameWriter frames(channel.output(), slice);
    // An empty share has nothing to link; the first worker's tells of an empty input.
    if (worker == 0 || share.hasRecords())
      run.linkInput(every, [&](const LinkedRecord &linked) { frames.add(linked.input, rowsOf(linked)); });
    frames.finish();
    channel.setResult(countsText(run.counts(), share.counts()));
  };
  std::vector<WorkerOutput> outputs = runWorkers(jobs, folder, run.progress(), "input records", work);
  std::vector<std::string> paths;
  for (const WorkerOutput &output : outputs) paths.push_back(output.path);
  mergeFrames(paths, write);
  for (size_t w = 0; w < outputs.size(); ++w) {
    LinkCounts counts;
    SourceCounts reading;
    readCounts(outputs[w].result, counts, reading);
    run.addWorkerCounts(counts);
    if (w == 0) run.setInputCounts(reading);
  }
}

}  // namespace vorn::pipeline
