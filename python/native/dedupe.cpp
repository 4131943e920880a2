// vorn._native.dedupe and dedupe_kept: dedupe runs by column names over the
// host's rows, whose pairs at or above the cutoff come back as rows of
// texts; over all the records in one run, with their clusters when asked,
// or over a range of the records kept in a folder (keep_reference), as a
// worker pairs its share of them.
#include <pybind11/stl.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pipeline/host/error.h"
#include "python/native/bindings.h"
#include "python/native/link_call.h"

namespace vorn::python {
namespace {

namespace py = pybind11;
using namespace pipeline;

Counts dedupeCounts(const LinkCounts &counts) {
  return {{"records", counts.inputRecords},  {"candidate_pairs", counts.candidatePairs},
          {"cases_cut", counts.casesCut},    {"links", counts.links},
          {"true_links", counts.trueLinks},  {"values_cut", counts.cutValues},
          {"invalid_bytes", counts.invalidBytes}};
}

// The pairs of the records first to last (all of them: first 0) after
// reference has indexed or opened them; clusters, when given, gets the
// clusters of all the records over them.
Links pairs(LinkCall &call, bool explain, long first, long last, const std::function<void(LinkRun &)> &reference,
            ClusterRows *clusters) {
  Links links;
  call.withRun([&](LinkRun &run) {
    if (!call.config().dedupe)
      failUsage(call.config().path + ": the configuration is in link mode ([input] and [reference]): "
                "its records are linked by vorn.link");
    if (explain) run.explain();
    std::get<0>(links) = pairsHeader(run, true, explain);
    reference(run);
    std::vector<RecordLink> found;
    auto take = [&](const std::vector<ScoredPair> &scored) {
      for (const ScoredPair &pair : scored) {
        if (!pair.isLink) continue;
        std::get<1>(links).push_back(pairRow(run, pair, true, explain));
        found.push_back({pair.first, pair.second});
      }
    };
    if (first == 0)
      run.dedupeRecords(take);
    else
      run.dedupeRecords(first, last, take);
    run.finish();
    std::get<2>(links) = dedupeCounts(run.counts());
    if (clusters == nullptr) return;
    Clusters joined = dedupeClusters(run, found);
    *clusters = LinkCall::rowsOf(joined);
  });
  return links;
}

std::tuple<Links, ClusterRows> dedupe(const ConfigSource &config, std::map<std::string, Table> tables, bool explain,
                                      bool withClusters) {
  LinkCall call(config, std::move(tables));
  ClusterRows clusters;
  Links links = pairs(call, explain, 0, 0, [](LinkRun &run) { run.indexReference(); },
                      withClusters ? &clusters : nullptr);
  return {std::move(links), std::move(clusters)};
}

Links dedupeKept(const ConfigSource &config, const std::string &folder, long first, long count, bool explain) {
  LinkCall call(config, {});
  if (first < 1 || count < 0)
    throw Failure{Failure::kFailed, "link", {}, "records from " + std::to_string(first) + ", " +
                  std::to_string(count) + " of them: the first is 1 or more, the count 0 or more", ""};
  return pairs(call, explain, first, first + count - 1, [&](LinkRun &run) { run.openReference(folder); }, nullptr);
}

}  // namespace

void bindDedupe(py::module_ &module) {
  module.def("dedupe", &dedupe, py::arg("config"), py::arg("tables"), py::arg("explain"), py::arg("clusters"));
  module.def("dedupe_kept", &dedupeKept, py::arg("config"), py::arg("folder"), py::arg("first"), py::arg("count"),
             py::arg("explain"));
}

}  // namespace vorn::python
