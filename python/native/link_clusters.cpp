// vorn._native.link_clusters: a link run over the host's rows that gives
// the clusters of its records over the links as well as the links.
#include <pybind11/stl.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "python/native/bindings.h"
#include "python/native/link_call.h"

namespace vorn::python {
namespace {

namespace py = pybind11;
using namespace pipeline;

std::tuple<Links, ClusterRows> linkClusters(const ConfigSource &config, std::map<std::string, Table> tables,
                                            bool explain, bool every) {
  LinkCall call(config, std::move(tables));
  ClusterRows clusters;
  Links links = call.link(explain, every, [](LinkRun &run) { run.indexReference(); }, &clusters);
  return {std::move(links), std::move(clusters)};
}

}  // namespace

void bindLinkClusters(py::module_ &module) {
  module.def("link_clusters", &linkClusters, py::arg("config"), py::arg("tables"), py::arg("explain"),
             py::arg("every"));
}

}  // namespace vorn::python
