// vorn._native.kept_add, kept_remove, kept_stats, kept_check, kept_folder
// and kept_link_dedupe: the kept index that a configuration by column names
// names (index = "FOLDER"), changed with the host's rows. Each call is a whole run that opens the
// index and closes it, so that nothing of it stays open between calls, nor
// after a call that failed (its change dropped).
#include <pybind11/stl.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pipeline/host/error.h"
#include "pipeline/host/progress_sink.h"
#include "pipeline/link/link_rows.h"
#include "pipeline/link/kept_run.h"
#include "python/native/bindings.h"
#include "python/native/link_call.h"

namespace vorn::python {
namespace {

// The error on an id that the kept index has already, in a host's words.
constexpr const char *kReplaceAdviceHere = "give replace=True to replace its record, or remove it first (KeptIndex.remove)";

namespace py = pybind11;
using namespace pipeline;

constexpr size_t kLargestBlocks = 5;

// A blocking key's name, distinct keys and largest blocks (key, records).
using BlockFigures = std::tuple<std::string, long, std::vector<std::pair<std::string, long>>>;
// The live and removed records, the blocking keys, the files' bytes.
using Figures = std::tuple<long, long, std::vector<BlockFigures>, std::map<std::string, long>>;

Counts countsOf(const KeptChange &change) {
  return {{"records", change.records}, {"added", change.added}, {"replaced", change.replaced}, {"removed", change.removed}};
}

Counts add(const ConfigSource &config, std::map<std::string, Table> tables, const std::string &source, bool replace) {
  LinkCall call(config, std::move(tables));
  KeptChange change;
  call.withRun([&](LinkRun &run) {
    change = addToKeptIndex(run, keptFolderOf(call.config()), source, replace,
                            kReplaceAdviceHere);
  });
  return countsOf(change);
}

Counts remove(const ConfigSource &config, const std::vector<std::string> &ids) {
  LinkCall call(config, {});
  KeptChange change;
  call.withRun([&](LinkRun &run) { change = removeFromKeptIndex(run, keptFolderOf(call.config()), ids); });
  return countsOf(change);
}

Figures stats(const ConfigSource &config) {
  LinkCall call(config, {});
  Figures figures;
  call.withRun([&](LinkRun &run) {
    KeptFigures kept = keptIndexFigures(run, keptFolderOf(call.config()), kLargestBlocks);
    std::get<0>(figures) = kept.live;
    std::get<1>(figures) = kept.removed;
    for (KeptBlockFigures &block : kept.blocks)
      std::get<2>(figures).emplace_back(block.name, block.keys, std::move(block.largest));
    for (const auto &[name, bytes] : kept.files) std::get<3>(figures)[name] = bytes;
  });
  return figures;
}

void check(const ConfigSource &config) {
  LinkCall call(config, {});
  call.withRun([&](LinkRun &run) { checkKeptIndex(run, keptFolderOf(call.config())); });
}

std::string folder(const ConfigSource &config) { return LinkCall(config, {}).config().index; }

// Dedupe mode: the rows of tables paired with the kept records and with one
// another and added; the pairs with a record added, at or above the cutoff,
// and the clusters of every live record after.
std::tuple<Links, ClusterRows, Counts> linkDedupe(const ConfigSource &config, std::map<std::string, Table> tables,
                                                  const std::string &source, bool replace, bool explain) {
  LinkCall call(config, std::move(tables));
  std::tuple<Links, ClusterRows, Counts> result;
  Links &links = std::get<0>(result);
  call.withRun([&](LinkRun &run) {
    if (!call.config().dedupe)
      failUsage(call.config().path + ": the configuration is in link mode ([input] and [reference]): "
                "KeptIndex.link links its input and changes nothing");
    if (explain) run.explain();
    std::get<0>(links) = pairsHeader(run, true, explain);
    KeptChange change = addToKeptIndex(run, keptFolderOf(call.config()), source, replace,
                                       [&](const std::vector<ScoredPair> &scored) {
                                         for (const ScoredPair &pair : scored)
                                           if (pair.isLink) std::get<1>(links).push_back(pairRow(run, pair, true, explain));
                                       },
                                       kReplaceAdviceHere);
    std::get<2>(links) = {{"pairs", static_cast<long>(std::get<1>(links).size())}};
    Clusters clusters = keptClusters(run.keptIndex()->records());
    std::get<1>(result) = LinkCall::rowsOf(clusters);
    std::get<2>(result) = countsOf(change);
  });
  return result;
}

}  // namespace

void bindKept(py::module_ &module) {
  module.def("kept_add", &add, py::arg("config"), py::arg("tables"), py::arg("source"), py::arg("replace"));
  module.def("kept_remove", &remove, py::arg("config"), py::arg("ids"));
  module.def("kept_stats", &stats, py::arg("config"));
  module.def("kept_check", &check, py::arg("config"));
  module.def("kept_folder", &folder, py::arg("config"));
  module.def("kept_link_dedupe", &linkDedupe, py::arg("config"), py::arg("tables"), py::arg("source"),
             py::arg("replace"), py::arg("explain"));
}

}  // namespace vorn::python
