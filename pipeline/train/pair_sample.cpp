// Drawing the pairs: a 64-bit generator of its own (splitmix64), so that a
// seed gives the same sample on every platform.
#include "pipeline/train/pair_sample.h"

#include <algorithm>

namespace vorn::pipeline {
namespace {

// Draws record pairs from a seeded generator, or lists every pair when no more exist than are
// wanted. The state advances once for each number, and samplePairs draws the first record before
// the second, so changing the order or number of draws changes the sample a seed gives. Both ways
// end with pairs sorted by first record, then second.
class PairRandom {
 public:
  explicit PairRandom(uint64_t seed) : state_(seed) {}
  // A number from 1 to count.
  uint32_t draw(uint64_t count) {
    state_ += 0x9e3779b97f4a7c15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<uint32_t>(z % count) + 1;
  }

 private:
  uint64_t state_;
};

std::vector<RecordPair> everyPair(long firstCount, long secondCount, bool withinOneFile) {
  std::vector<RecordPair> pairs;
  for (long first = 1; first <= firstCount; ++first)
    for (long second = withinOneFile ? first + 1 : 1; second <= secondCount; ++second)
      pairs.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(second)});
  return pairs;
}

}  // namespace

PairSample samplePairs(long firstCount, long secondCount, long wanted, uint64_t seed, bool withinOneFile) {
  PairSample sample;
  if (withinOneFile) secondCount = firstCount;
  // Computed as double, so that the product of two large counts cannot overflow a long.
  double total = withinOneFile ? static_cast<double>(firstCount) * (firstCount - 1) / 2
                               : static_cast<double>(firstCount) * secondCount;
  if (total <= static_cast<double>(wanted)) {
    sample.pairs = everyPair(firstCount, secondCount, withinOneFile);
    sample.everyPair = true;
    return sample;
  }
  PairRandom random(seed);
  sample.pairs.reserve(static_cast<size_t>(wanted));
  while (static_cast<long>(sample.pairs.size()) < wanted) {
    uint32_t first = random.draw(static_cast<uint64_t>(firstCount));
    uint32_t second = random.draw(static_cast<uint64_t>(withinOneFile ? firstCount - 1 : secondCount));
    // The second record is drawn from one fewer and shifted past the first, which keeps the draw
    // uniform without retries: with 5 records and first 3, the draws 1, 2, 3, 4 become 1, 2, 4, 5.
    if (withinOneFile && second >= first) ++second;
    if (withinOneFile && second < first) std::swap(first, second);
    sample.pairs.push_back({first, second});
  }
  // Sorting lets a caller score all pairs of one first record together; pairs drawn twice stay in
  // twice.
  std::sort(sample.pairs.begin(), sample.pairs.end(), [](const RecordPair &a, const RecordPair &b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  return sample;
}

}  // namespace vorn::pipeline
