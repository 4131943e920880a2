// One link run by column names in the library for Python: the
// configuration read from its TOML text, the file tables' records from the
// host's rows (a data frame's columns as texts) or from files, and the
// run's failures raised as vorn.LinkError.
#ifndef VORN_PYTHON_NATIVE_LINK_CALL_H
#define VORN_PYTHON_NATIVE_LINK_CALL_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "pipeline/config/column_config.h"
#include "pipeline/link/link_rows.h"
#include "pipeline/link/link_run.h"
#include "pipeline/link/run_clusters.h"
#include "pipeline/link/table_record_source.h"
#include "python/native/library_call.h"

namespace vorn::python {

// A table as Python hands it over: its name for messages, the column
// names, the columns' values as texts, and the first row's number.
using Table = std::tuple<std::string, std::vector<std::string>, std::vector<std::vector<std::string>>, long>;
// The configuration: its TOML text, its name (a path: its folder is where
// the paths in it are taken from), and by file table a path or "" for rows
// handed over.
using ConfigSource = std::tuple<std::string, std::string, pipeline::HostFiles>;
using Counts = std::map<std::string, long>;
using Rows = std::vector<pipeline::LinkRow>;
// The links' (or pairs') header, their rows, and the run's counts.
using Links = std::tuple<pipeline::LinkRow, Rows, Counts>;
// The clusters' header and rows, and the warnings of large clusters.
using ClusterRows = std::tuple<Rows, std::vector<std::string>>;

class LinkCall : public Handle {
 public:
  LinkCall(const ConfigSource &config, std::map<std::string, Table> tables);

  const pipeline::ColumnConfig &config() const { return config_; }
  // The true pairs in the configuration's truth file, once a run has read it.
  long truthPairs() const { return truthPairs_; }

  // Runs body in the library.
  void call(const std::function<void()> &body) { run(body); }
  // Runs body on a new link run over the tables, judged by the
  // configuration's truth; a file table handed over without a table reads
  // no records.
  void withRun(const std::function<void(pipeline::LinkRun &)> &body);
  // Links the input after reference has indexed or opened the reference;
  // one to one when the configuration says so; clusters, when given, gets
  // the clusters of the records over the links.
  Links link(bool explain, bool every, const std::function<void(pipeline::LinkRun &)> &reference,
             ClusterRows *clusters = nullptr);
  // The records of a file table: the host's rows, or the file.
  std::unique_ptr<pipeline::RecordSource> open(const pipeline::RecordFileConfig &file,
                                               const pipeline::DerivedLayout &layout, pipeline::TextCodec &codec);

  static Counts countsOf(const pipeline::LinkCounts &counts);
  static ClusterRows rowsOf(pipeline::Clusters &clusters);

 private:
  std::map<std::string, pipeline::RecordTable> records_;  // by file table
  pipeline::ColumnConfig config_;
  long truthPairs_ = 0;
};

}  // namespace vorn::python

#endif
