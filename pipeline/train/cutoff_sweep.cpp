// Sweeping the cutoff over the best candidates' weights that a
// configuration can hold as its cutoff (0 and above).
#include "pipeline/train/cutoff_sweep.h"

#include <algorithm>
#include <cstdio>

namespace vorn::pipeline {
namespace {

// Works out how good the links would be at each possible cutoff, from the weights and truth flags
// gathered by add. everyCutoff does the counting, and both rows, which thins the result for
// display, and best, which picks the highest F1, start from it. Each ratio is 0 where its divisor
// would be 0.
SweepRow rowAt(int cutoff, long links, long trueLinks, long truePairs) {
  double precision = links > 0 ? static_cast<double>(trueLinks) / static_cast<double>(links) : 0;
  double recall = truePairs > 0 ? static_cast<double>(trueLinks) / static_cast<double>(truePairs) : 0;
  double f1 = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
  return {cutoff, links, trueLinks, precision, recall, f1};
}

std::string rowText(const SweepRow &row) {
  char text[128];
  std::snprintf(text, sizeof text, "%8d %8ld %8ld %9.1f%% %7.1f%% %7.1f%%\n", row.cutoff, row.links, row.trueLinks,
                100 * row.precision, 100 * row.recall, 100 * row.f1);
  return text;
}

}  // namespace

std::vector<SweepRow> CutoffSweep::everyCutoff(long truePairs) const {
  std::vector<Best> sorted = best_;
  std::sort(sorted.begin(), sorted.end(), [](const Best &a, const Best &b) { return a.weight > b.weight; });
  std::vector<SweepRow> rows;
  long links = 0;
  long trueLinks = 0;
  // With weights 9 (true), 7 (false), 7 (true) and -2, and 4 true pairs, cutoff 9 has 1 link, 1
  // true, F1 0.4; cutoff 7 has 3 links, 2 true, F1 about 0.57. A row waits for the last of equal
  // weights, and -2 ends the loop.
  for (size_t i = 0; i < sorted.size() && sorted[i].weight >= 0; ++i) {
    ++links;
    if (sorted[i].isTrue) ++trueLinks;
    if (i + 1 == sorted.size() || sorted[i + 1].weight != sorted[i].weight)
      rows.push_back(rowAt(sorted[i].weight, links, trueLinks, truePairs));
  }
  return rows;
}

std::vector<SweepRow> CutoffSweep::rows(long truePairs, size_t rowCount) const {
  std::vector<SweepRow> every = everyCutoff(truePairs);
  if (every.size() <= rowCount || rowCount < 2) return every;
  std::vector<SweepRow> spread;
  // Ten rows cut to 4 take indexes 0, 3, 6 and 9. The guard above also keeps the divisor from
  // being 0.
  for (size_t r = 0; r < rowCount; ++r) spread.push_back(every[r * (every.size() - 1) / (rowCount - 1)]);
  return spread;
}

SweepRow CutoffSweep::best(long truePairs) const {
  SweepRow best = rowAt(0, 0, 0, truePairs);
  // Rows come from the highest cutoff down, so the strict comparison keeps the higher one on a
  // tie. If no F1 is above 0, the starting row of zeros is returned.
  for (const SweepRow &row : everyCutoff(truePairs))
    if (row.f1 > best.f1) best = row;
  return best;
}

std::string sweepText(const std::vector<SweepRow> &rows, const SweepRow &best) {
  std::string text = "  cutoff    links     true precision  recall      F1\n";
  for (const SweepRow &row : rows) text += rowText(row);
  return text + "best F1 at cutoff " + std::to_string(best.cutoff) + ":\n" + rowText(best);
}

}  // namespace vorn::pipeline
