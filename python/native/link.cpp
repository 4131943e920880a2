// vorn._native.link, keep_reference and link_kept: link runs by column
// names over the host's rows (a data frame's columns as texts) or files,
// with the whole reference in one run, or kept in a folder by one run and
// opened read-only by others.
#include <pybind11/stl.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pipeline/config/column_config.h"
#include "pipeline/host/error.h"
#include "pipeline/host/progress_sink.h"
#include "pipeline/link/link_rows.h"
#include "pipeline/link/link_run.h"
#include "pipeline/link/table_record_source.h"
#include "python/native/bindings.h"
#include "python/native/library_call.h"

namespace vorn::python {
namespace {

namespace py = pybind11;
using namespace pipeline;

// A table as Python hands it over: its name for messages, the column
// names, the columns' values as texts, and the first row's number.
using Table = std::tuple<std::string, std::vector<std::string>, std::vector<std::vector<std::string>>, long>;
// The configuration: its TOML text, its name (a path: its folder is where
// the paths in it are taken from), and by file table a path or "" for rows
// handed over.
using ConfigSource = std::tuple<std::string, std::string, HostFiles>;
using Counts = std::map<std::string, long>;
// The links' header, their rows, and the run's counts.
using Links = std::tuple<LinkRow, std::vector<LinkRow>, Counts>;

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

// One link run in the library, its failures raised as vorn.LinkError.
class LinkCall : public Handle {
 public:
  LinkCall(const ConfigSource &config, std::map<std::string, Table> tables) : Handle("link") {
    for (auto &[name, table] : tables)
      records_[name] = {std::move(std::get<0>(table)), std::move(std::get<1>(table)), std::move(std::get<2>(table)),
                        std::get<3>(table)};
    run([&] { config_ = readColumnConfigText(std::get<0>(config), std::get<1>(config), std::get<2>(config)); });
  }

  // Runs body on a new link run over the tables; a file table handed over
  // without a table reads no records.
  void withRun(const std::function<void(LinkRun &)> &body) {
    run([&] {
      if (config_.dedupe) failUsage(config_.path + ": the Python package links two tables; dedupe mode runs in vorn link");
      TrueIdPairs truth = config_.truth.empty() ? TrueIdPairs() : readTrueIdPairs(config_.truth);
      NoProgress progress;
      LinkRun linkRun(config_, std::move(truth), progress,
                      [this](const RecordFileConfig &file, const DerivedLayout &layout, TextCodec &codec) {
                        return open(file, layout, codec);
                      });
      body(linkRun);
    });
  }

  Links link(bool explain, bool every, const std::function<void(LinkRun &)> &reference) {
    Links links;
    withRun([&](LinkRun &linkRun) {
      if (explain) linkRun.explain();
      std::get<0>(links) = linksHeader(*linkRun.layout(), explain);
      reference(linkRun);
      linkRun.linkInput(every, [&](const LinkedRecord &linked) {
        for (LinkRow &row : linkRows(linkRun, linked, explain, config_.matchShare))
          std::get<1>(links).push_back(std::move(row));
      });
      linkRun.finish();
      std::get<2>(links) = countsOf(linkRun.counts());
    });
    return links;
  }

  static Counts countsOf(const LinkCounts &counts) {
    return {{"input_records", counts.inputRecords},     {"reference_records", counts.referenceRecords},
            {"candidate_pairs", counts.candidatePairs}, {"cases_cut", counts.casesCut},
            {"links", counts.links},                    {"true_links", counts.trueLinks},
            {"values_cut", counts.cutValues},           {"invalid_bytes", counts.invalidBytes}};
  }

 private:
  std::unique_ptr<RecordSource> open(const RecordFileConfig &file, const DerivedLayout &layout, TextCodec &codec) {
    if (!file.path.empty()) return openFileSource(file, layout, codec);
    auto table = records_.find(file.table);
    if (table == records_.end()) return std::make_unique<NoRecords>(file.table);
    return std::make_unique<TableRecordSource>(table->second, file, layout, codec);
  }

  std::map<std::string, RecordTable> records_;  // by file table
  ColumnConfig config_;
};

Links link(const ConfigSource &config, std::map<std::string, Table> tables, bool explain, bool every) {
  LinkCall call(config, std::move(tables));
  return call.link(explain, every, [](LinkRun &run) { run.indexReference(); });
}

Counts keepReference(const ConfigSource &config, std::map<std::string, Table> tables, const std::string &folder) {
  LinkCall call(config, std::move(tables));
  Counts counts;
  call.withRun([&](LinkRun &run) {
    run.keepReference(folder);
    run.indexReference();
    run.finish();
    counts = LinkCall::countsOf(run.counts());
  });
  return counts;
}

Links linkKept(const ConfigSource &config, std::map<std::string, Table> tables, const std::string &folder,
               bool explain, bool every) {
  LinkCall call(config, std::move(tables));
  return call.link(explain, every, [&](LinkRun &run) { run.openReference(folder); });
}

}  // namespace

void bindLink(py::module_ &module) {
  module.def("link", &link, py::arg("config"), py::arg("tables"), py::arg("explain"), py::arg("every"));
  module.def("keep_reference", &keepReference, py::arg("config"), py::arg("tables"), py::arg("folder"));
  module.def("link_kept", &linkKept, py::arg("config"), py::arg("tables"), py::arg("folder"), py::arg("explain"),
             py::arg("every"));
}

}  // namespace vorn::python
