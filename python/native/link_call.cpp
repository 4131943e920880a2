// A link run over the host's rows, its links gathered as rows of texts.
#include "python/native/link_call.h"

#include <utility>

#include "pipeline/host/error.h"
#include "pipeline/host/progress_sink.h"

namespace vorn::python {
namespace {

using namespace pipeline;

// The records of a file table the host gives no rows for: none.
class NoRecords : public RecordSource {
 public:
  explicit NoRecords(const std::string &table) : name_(table + " rows") {}
  bool next(SourceRecord &) override { return false; }
  const SourceCounts &counts() const override { return counts_; }
  const std::string &name() const override { return name_; }

 private:
  std::string name_;
  SourceCounts counts_;
};

}  // namespace

LinkCall::LinkCall(const ConfigSource &config, std::map<std::string, Table> tables) : Handle("link") {
  for (auto &[name, table] : tables)
    records_[name] = {std::move(std::get<0>(table)), std::move(std::get<1>(table)), std::move(std::get<2>(table)),
                      std::get<3>(table)};
  // Read inside run so that a pipeline error in the configuration is raised as a Failure of the
  // "link" family or of the error's own.
  run([&] { config_ = readColumnConfigText(std::get<0>(config), std::get<1>(config), std::get<2>(config)); });
}

// The whole body runs under the process-wide library lock with the GIL released. It must not touch
// Python objects or start another call: a nested run on this handle is refused as busy, and one on
// another handle would wait for a lock this thread already holds.
void LinkCall::withRun(const std::function<void(LinkRun &)> &body) {
  run([&] {
    TrueIdPairs truth;
    DedupeTruth dedupeTruth;
    if (!config_.truth.empty() && config_.dedupe) dedupeTruth = DedupeTruth(config_.truth, config_.truthKind);
    if (!config_.truth.empty() && !config_.dedupe) truth = readTrueIdPairs(config_.truth);
    // Counted before either truth is moved into the run below, since a moved-from container no
    // longer tells its size.
    truthPairs_ = config_.dedupe ? dedupeTruth.pairCount() : static_cast<long>(truth.size());
    NoProgress progress;
    LinkRun linkRun(config_, std::move(truth), progress,
                    [this](const RecordFileConfig &file, const DerivedLayout &layout, TextCodec &codec) {
                      return open(file, layout, codec);
                    });
    if (config_.dedupe) linkRun.judgeBy(std::move(dedupeTruth));
    body(linkRun);
  });
}

Links LinkCall::link(bool explain, bool every, const std::function<void(LinkRun &)> &reference,
                     ClusterRows *clusters) {
  Links links;
  LinkedIds linked;
  withRun([&](LinkRun &linkRun) {
    if (config_.dedupe)
      failUsage(config_.path + ": the configuration is in dedupe mode: its records are paired by vorn.dedupe");
    if (explain) linkRun.explain();
    std::get<0>(links) = linksHeader(*linkRun.layout(), explain);
    reference(linkRun);
    auto take = [&](const LinkedRecord &record) {
      for (LinkRow &row : linkRows(linkRun, record, explain, config_.matchShare))
        std::get<1>(links).push_back(std::move(row));
      if (clusters != nullptr) linked.add(record);
    };
    std::vector<LinkedRecord> held;  // one to one: every record, until all are linked
    // One to one overrides a false every. Its records are only held here, because keepOneToOne
    // works on the whole list and rows made earlier would miss its result.
    linkRun.linkInput(every || config_.oneToOne, [&](const LinkedRecord &record) {
      if (config_.oneToOne)
        held.push_back(record);
      else
        take(record);
    });
    if (config_.oneToOne) linkRun.keepOneToOne(held);
    // Without one to one held is empty and this loop does nothing, so no record is taken twice.
    for (const LinkedRecord &record : held) take(record);
    linkRun.finish();
    std::get<2>(links) = countsOf(linkRun.counts());
    if (clusters == nullptr) return;
    // Joined inside the body because it needs linkRun, which ends with withRun.
    Clusters joined = linkClusters(linkRun, linked);
    *clusters = rowsOf(joined);
  });
  return links;
}

std::unique_ptr<RecordSource> LinkCall::open(const RecordFileConfig &file, const DerivedLayout &layout,
                                             TextCodec &codec) {
  // A path wins over rows handed over under the same table name. With neither, the table reads as
  // empty instead of failing, which lets calls that pass no tables still make a run.
  if (!file.path.empty()) return openFileSource(file, layout, codec);
  auto table = records_.find(file.table);
  if (table == records_.end()) return std::make_unique<NoRecords>(file.table);
  return std::make_unique<TableRecordSource>(table->second, file, layout, codec);
}

Counts LinkCall::countsOf(const LinkCounts &counts) {
  return {{"input_records", counts.inputRecords},     {"reference_records", counts.referenceRecords},
          {"candidate_pairs", counts.candidatePairs}, {"cases_cut", counts.casesCut},
          {"links", counts.links},                    {"true_links", counts.trueLinks},
          {"values_cut", counts.cutValues},           {"invalid_bytes", counts.invalidBytes}};
}

ClusterRows LinkCall::rowsOf(Clusters &clusters) {
  ClusterRows rows;
  // One pass fills both halves: the rows directly, the warnings through the callback. The warnings
  // are kept as plain texts because callers are inside withRun, where the GIL is released and no
  // Python warning can be issued.
  clusters.rows(std::get<0>(rows), [&](const std::string &text) { std::get<1>(rows).push_back(text); });
  return rows;
}

}  // namespace vorn::python
