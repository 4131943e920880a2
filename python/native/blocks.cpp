// vorn._native.blocks: what each blocking key of a run by column names
// finds over the host's rows, without scoring, as the figures of
// vorn link --blocks.
#include <pybind11/stl.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "python/native/bindings.h"
#include "python/native/link_call.h"

namespace vorn::python {
namespace {

namespace py = pybind11;
using namespace pipeline;

// By key: name, input values, reference values (or the records'), candidate
// pairs, pairs only it finds, true pairs, records cut.
using KeyRow = std::tuple<std::string, long, long, long, long, long, long>;
// Of each key's largest blocks: the key, the value, input records,
// reference records (or records), pairs.
using BlockRow = std::tuple<std::string, std::string, long, long, long>;
using Figures = std::tuple<std::vector<KeyRow>, std::vector<BlockRow>, Counts>;

Figures figuresOf(const BlockReport &report) {
  Figures figures;
  for (const KeyFigures &key : report.keys) {
    std::get<0>(figures).push_back(
        {key.name, key.inputValues, key.referenceValues, key.pairs, key.onlyPairs, key.truePairs, key.recordsCut});
    for (const ValueBlock &block : key.largest)
      std::get<1>(figures).push_back({key.name, block.value, block.inputRecords, block.referenceRecords, block.pairs});
  }
  std::get<2>(figures) = {{"input_records", report.inputRecords}, {"reference_records", report.referenceRecords},
                          {"pairs", report.pairs},                {"truth_pairs", report.truthPairs},
                          {"true_pairs", report.truePairs},       {"judged", report.hasTruth ? 1 : 0}};
  return figures;
}

Figures blocks(const ConfigSource &config, std::map<std::string, Table> tables) {
  LinkCall call(config, std::move(tables));
  Figures figures;
  call.withRun([&](LinkRun &run) {
    run.keepKeys();
    run.indexReference();
    BlockReport report = run.countBlocks(!call.config().truth.empty());
    run.finish();
    report.truthPairs = call.truthPairs();
    figures = figuresOf(report);
  });
  return figures;
}

}  // namespace

void bindBlocks(py::module_ &module) {
  module.def("blocks", &blocks, py::arg("config"), py::arg("tables"));
}

}  // namespace vorn::python
