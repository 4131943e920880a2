// vorn._native.train: training a configuration by column names over the
// host's rows or files, as vorn train does: the trained configuration's
// text, the report, and each comparison's estimate by outcome.
#include <pybind11/stl.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pipeline/host/progress_sink.h"
#include "pipeline/train/outcome_bands.h"
#include "pipeline/train/train_report.h"
#include "pipeline/train/train_run.h"
#include "pipeline/train/trained_config.h"
#include "python/native/bindings.h"
#include "python/native/link_call.h"

namespace vorn::python {
namespace {

namespace py = pybind11;
using namespace pipeline;

// A comparison, an outcome, m, u and the weight 100 log2(m/u).
using EstimateRow = std::tuple<std::string, std::string, double, double, double>;
// The trained configuration's text, the report, the estimates, the problems.
using Trained = std::tuple<std::string, std::string, std::vector<EstimateRow>, std::vector<std::string>>;

std::vector<EstimateRow> estimatesOf(const TrainResult &result) {
  std::vector<EstimateRow> rows;
  for (const ComparisonEstimate &estimate : result.comparisons)
    for (int k = 0; k < kOutcomes; ++k)
      if (estimate.has[k])
        rows.push_back({estimate.label, outcomeName(k), estimate.m[k], estimate.u[k],
                        100 * std::log2(estimate.m[k] / estimate.u[k])});
  return rows;
}

Trained train(const ConfigSource &config, std::map<std::string, Table> tables, const TrainOptions &options) {
  LinkCall call(config, std::move(tables));
  Trained trained;
  call.call([&] {
    NoProgress progress;
    TrainResult result = trainConfig(call.config(), options, progress,
                                     [&call](const RecordFileConfig &file, const DerivedLayout &layout,
                                             TextCodec &codec) { return call.open(file, layout, codec); });
    const std::string &name = std::get<1>(config);
    std::get<0>(trained) = trainedConfigOf(name, std::get<0>(config), result);
    std::get<1>(trained) = trainReportText(result, name);
    std::get<2>(trained) = estimatesOf(result);
    std::get<3>(trained) = result.problems;
  });
  return trained;
}

Trained trainWith(const ConfigSource &config, std::map<std::string, Table> tables, long pairs, uint64_t seed,
                  bool estimateU, double probability, int iterations) {
  TrainOptions options;
  options.pairs = pairs;
  options.seed = seed;
  options.estimateU = estimateU;
  options.probability = probability;
  options.limits.maxIterations = iterations;
  return train(config, std::move(tables), options);
}

}  // namespace

void bindTrain(py::module_ &module) {
  module.def("train", &trainWith, py::arg("config"), py::arg("tables"), py::arg("pairs"), py::arg("seed"),
             py::arg("estimate_u"), py::arg("probability"), py::arg("iterations"));
}

}  // namespace vorn::python
