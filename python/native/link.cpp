// vorn._native.link, keep_reference and link_kept: link runs by column
// names over the host's rows (a data frame's columns as texts) or files,
// with the whole reference in one run, or kept in a folder by one run and
// opened read-only by others.
#include <pybind11/stl.h>

#include <map>
#include <string>
#include <utility>

#include "pipeline/host/error.h"
#include "pipeline/link/kept_run.h"
#include "python/native/bindings.h"
#include "python/native/link_call.h"

namespace vorn::python {
namespace {

namespace py = pybind11;
using namespace pipeline;

Links link(const ConfigSource &config, std::map<std::string, Table> tables, bool explain, bool every) {
  LinkCall call(config, std::move(tables));
  return call.link(explain, every, [](LinkRun &run) { run.indexReference(); });
}

Counts keepReference(const ConfigSource &config, std::map<std::string, Table> tables, const std::string &folder,
                     bool links) {
  LinkCall call(config, std::move(tables));
  Counts counts;
  call.withRun([&](LinkRun &run) {
    buildKeptIndex(run, folder, links);
    counts = LinkCall::countsOf(run.counts());
  });
  return counts;
}

Links linkKept(const ConfigSource &config, std::map<std::string, Table> tables, const std::string &folder,
               bool explain, bool every) {
  LinkCall call(config, std::move(tables));
  return call.link(explain, every, [&](LinkRun &run) {
    if (call.config().oneToOne)
      failUsage(call.config().path + ": one_to_one needs every input record in one run, which a kept reference "
                "shares out: link with vorn.link");
    run.openReference(folder);
  });
}

}  // namespace

void bindLink(py::module_ &module) {
  module.def("link", &link, py::arg("config"), py::arg("tables"), py::arg("explain"), py::arg("every"));
  module.def("keep_reference", &keepReference, py::arg("config"), py::arg("tables"), py::arg("folder"),
             py::arg("links") = true);
  module.def("link_kept", &linkKept, py::arg("config"), py::arg("tables"), py::arg("folder"), py::arg("explain"),
             py::arg("every"));
}

}  // namespace vorn::python
