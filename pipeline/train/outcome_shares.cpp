// Counting outcomes into shares.
#include "pipeline/train/outcome_shares.h"

namespace vorn::pipeline {

// Stores the outcomes of pairs in one flat row per pair and turns them into shares by comparison.
// outcomesSeen settles which outcomes a comparison has, countShares counts and divides, and
// floorShares lifts the rare ones. Each added row must hold exactly comparisons entries, since
// at() finds a pair by multiplying.
void PairOutcomes::add(const std::vector<int8_t> &pair, uint32_t foundBy) {
  outcomes.insert(outcomes.end(), pair.begin(), pair.end());
  keys.push_back(foundBy);
}

std::vector<OutcomeSet> outcomesSeen(const PairOutcomes &one, const PairOutcomes &other) {
  std::vector<OutcomeSet> seen(one.comparisons, OutcomeSet{});
  for (OutcomeSet &has : seen) has[kAgree] = has[kDisagree] = true;
  for (const PairOutcomes *pairs : {&one, &other})
    for (size_t p = 0; p < pairs->size(); ++p)
      for (size_t c = 0; c < pairs->comparisons; ++c)
        if (pairs->at(p, c) != kMissing) seen[c][static_cast<size_t>(pairs->at(p, c))] = true;
  return seen;
}

void floorShares(OutcomeShares &shares, const OutcomeSet &has, double observations) {
  // With 10 observations the floor is 0.05: shares of 1 and 0 become 1 and 0.05, then 0.952 and
  // 0.048 after the division by 1.05.
  double floor = 0.5 / (observations > 1 ? observations : 1);
  double total = 0;
  for (int k = 0; k < kOutcomes; ++k) {
    if (!has[k]) shares[k] = 0;
    else if (shares[k] < floor) shares[k] = floor;
    total += shares[k];
  }
  // The total is above 0 as long as has holds at least one outcome; outcomesSeen always sets two.
  for (double &share : shares) share /= total;
}

std::vector<OutcomeShares> countShares(const PairOutcomes &pairs, const std::vector<OutcomeSet> &has) {
  std::vector<OutcomeShares> shares(pairs.comparisons, OutcomeShares{});
  std::vector<double> observed(pairs.comparisons, 0);
  for (size_t p = 0; p < pairs.size(); ++p)
    for (size_t c = 0; c < pairs.comparisons; ++c)
      if (pairs.at(p, c) != kMissing) {
        shares[c][static_cast<size_t>(pairs.at(p, c))] += 1;
        observed[c] += 1;
      }
  for (size_t c = 0; c < pairs.comparisons; ++c) {
    // A comparison with no value in any pair keeps zeros here, and the floor then makes its
    // outcomes equally likely.
    if (observed[c] > 0)
      for (double &share : shares[c]) share /= observed[c];
    floorShares(shares[c], has[c], observed[c]);
  }
  return shares;
}

double agreementChance(const OutcomeShares &shares) {
  double chance = 0;
  for (int k = 0; k < kOutcomes; ++k) chance += shares[k] * agreementShare(k);
  return chance;
}

}  // namespace vorn::pipeline
