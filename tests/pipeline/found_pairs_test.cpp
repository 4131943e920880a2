// The pairs of a dedupe run that each record scores: the same from the
// found records noted turn by turn (one process) as from every record's
// found records at once (workers), each unordered pair scored once.
#include "pipeline/link/found_pairs.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace vorn::pipeline {
namespace {

// Queries that find each other record by chance, so that many pairs are
// found from one side only.
std::vector<std::vector<FoundRecord>> randomFinds(uint32_t records, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::vector<FoundRecord>> found(records);
  for (uint32_t record = 1; record <= records; ++record)
    for (uint32_t other = 1; other <= records; ++other)
      if (other != record && random() % 3 == 0) found[record - 1].push_back({other, uint64_t{1} << (random() % 4)});
  return found;
}

TEST(FoundPairsTest, TurnByTurnAndAllAtOnceScoreTheSamePairsOnce) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const uint32_t records = 40;
    std::vector<std::vector<FoundRecord>> found = randomFinds(records, seed);
    FoundPairs earlier(records);
    std::set<std::pair<uint32_t, uint32_t>> scored;
    for (uint32_t record = 1; record <= records; ++record) {
      std::vector<FoundRecord> turn = earlier.newPairs(record, found[record - 1]);
      std::vector<FoundRecord> atOnce = newPairsOf(record, found);
      ASSERT_EQ(turn.size(), atOnce.size()) << seed << ", record " << record;
      for (size_t p = 0; p < turn.size(); ++p) {
        EXPECT_EQ(turn[p].record, atOnce[p].record);
        EXPECT_EQ(turn[p].keys, atOnce[p].keys);
        auto pair = std::minmax(record, turn[p].record);
        EXPECT_TRUE(scored.insert(pair).second) << "scored twice: " << pair.first << "-" << pair.second;
      }
    }
    std::set<std::pair<uint32_t, uint32_t>> all;
    for (uint32_t record = 1; record <= records; ++record)
      for (const FoundRecord &other : found[record - 1]) all.insert(std::minmax(record, other.record));
    EXPECT_EQ(scored, all) << seed;
  }
}

}  // namespace
}  // namespace vorn::pipeline
