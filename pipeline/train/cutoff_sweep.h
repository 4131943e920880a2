// Precision, recall and F1 of the links at a range of cutoffs: each input
// record's best candidate, with its weight and whether the pair is true,
// is a link at every cutoff up to its weight, as a run at that cutoff
// would count it.
#ifndef VORN_PIPELINE_TRAIN_CUTOFF_SWEEP_H
#define VORN_PIPELINE_TRAIN_CUTOFF_SWEEP_H

#include <string>
#include <vector>

namespace vorn::pipeline {

struct SweepRow {
  int cutoff;
  long links;
  long trueLinks;
  double precision;  // 0 without links
  double recall;     // 0 without true pairs
  double f1;
};

class CutoffSweep {
 public:
  void add(int weight, bool isTrue) { best_.push_back({weight, isTrue}); }
  // The figures at each cutoff of rows (at most rowCount, spread evenly
  // over the ranks of the best candidates' distinct weights, the lowest and
  // highest included), and at the cutoff of the best F1 (the highest such
  // cutoff on a tie).
  std::vector<SweepRow> rows(long truePairs, size_t rowCount) const;
  SweepRow best(long truePairs) const;

 private:
  struct Best {
    int weight;
    bool isTrue;
  };
  // The figures at every distinct weight of 0 and above (a cutoff cannot be
  // negative), from the highest down.
  std::vector<SweepRow> everyCutoff(long truePairs) const;
  std::vector<Best> best_;
};

// The rows as a table with a header, and the best row after it.
std::string sweepText(const std::vector<SweepRow> &rows, const SweepRow &best);

}  // namespace vorn::pipeline

#endif
