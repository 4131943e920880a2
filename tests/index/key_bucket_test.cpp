// The bucket chain a key hashes to: none in an empty sequence, the chain
// of the keys a fuzzy term scores, divided by splits, and the insert cache
// written first.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "index_fixture.h"

namespace vorn::testing {
namespace {

using KeyBucket = IndexTest;

uint32_t bucketOf(VORN_Index *index, const std::string &key) {
  uint32_t page = 99;
  EXPECT_EQ(VORN_dbKeyBucket(index, key.c_str(), &page), 0) << key;
  return page;
}

std::vector<std::string> offered;

int32_t takeOffered(int16_t count, char **keys, float *, const char *) {
  for (int16_t k = 0; k < count; ++k) offered.push_back(keys[k]);
  return 0;
}

// The stored keys a fuzzy term of key is offered.
std::vector<std::string> fuzzyCandidates(VORN_Index *index, const std::string &key) {
  offered.clear();
  VORN_QueryItem item = {'K', '?', index, key.c_str()};
  EXPECT_EQ(VORN_dbParseKeys(index, &item, 1, 1, takeOffered), 0);
  return offered;
}

TEST_F(KeyBucket, RefusesBadArgumentsAndHasNoChainInAnEmptySequence) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  uint32_t page = 99;
  EXPECT_EQ(VORN_dbKeyBucket(index, "SMITH", &page), 0);
  EXPECT_EQ(page, 0u);
  EXPECT_EQ(VORN_dbKeyBucket(nullptr, "SMITH", &page), 13);
  EXPECT_EQ(VORN_dbKeyBucket(index, nullptr, &page), 12);
  EXPECT_EQ(VORN_dbKeyBucket(index, "SMITH", nullptr), 12);
  EXPECT_EQ(VORN_dbKeyBucket(index, "", &page), 12);
  EXPECT_EQ(VORN_dbKeyBucket(index, std::string(84, 'K').c_str(), &page), 12);
  EXPECT_EQ(VORN_dbKeyBucket(index, std::string(83, 'K').c_str(), &page), 0);
}

// Keys that sound alike share a hash under key type S, so a chain.
TEST_F(KeyBucket, KeysOfOneHashShareTheChainTheirFuzzyTermsScore) {
  VORN_Index *index = open("NAMES", 'S');
  ASSERT_NE(index, nullptr);
  for (const char *key : {"SMITH", "SMYTHE", "JONES"}) ASSERT_EQ(VORN_dbInsert(index, key, 1, 0), 0);
  EXPECT_NE(bucketOf(index, "SMITH"), 0u);
  EXPECT_EQ(bucketOf(index, "SMYTH"), bucketOf(index, "SMITH")) << "a key not stored has its chain too";
  EXPECT_EQ(bucketOf(index, "SMYTHE"), bucketOf(index, "SMITH"));
}

// Splits divide the chains as keys come; a fuzzy term is offered only the
// keys of its own chain, whichever chain the split left them in.
TEST_F(KeyBucket, SplitsDivideChainsAndFuzzyTermsScoreTheirOwnChainAlone) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  std::vector<std::string> keys;
  for (int n = 0; n < 40; ++n) keys.push_back(numbered("PERSON", n));
  for (const std::string &key : keys) ASSERT_EQ(VORN_dbInsert(index, key.c_str(), 1, 0), 0);
  uint32_t first = bucketOf(index, keys[0]);
  for (int n = 40; n < 3000; ++n) {
    keys.push_back(numbered("PERSON", n));
    ASSERT_EQ(VORN_dbInsert(index, keys.back().c_str(), 1, 0), 0);
  }
  std::map<std::string, uint32_t> chainOf;
  std::set<uint32_t> chains;
  for (const std::string &key : keys) chains.insert(chainOf[key] = bucketOf(index, key));
  ASSERT_GT(chains.size(), 2u) << "the inserts split the first chain";
  EXPECT_FALSE(chains.count(0));
  size_t leftFirst = 0;
  for (int n = 0; n < 40; ++n) leftFirst += chainOf[keys[n]] != first;
  EXPECT_GT(leftFirst, 0u) << "a split took keys of the first chain to another";
  for (int n = 0; n < 3000; n += 97)
    for (const std::string &candidate : fuzzyCandidates(index, keys[n]))
      EXPECT_EQ(chainOf[candidate], chainOf[keys[n]]) << keys[n] << " was offered " << candidate;
}

TEST_F(KeyBucket, WritesTheInsertCacheFirst) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbSetInsertCacheSize(index, 100), 0);
  ASSERT_EQ(VORN_dbInsert(index, "SMITH", 1, 0), 0);
  EXPECT_NE(bucketOf(index, "SMITH"), 0u);
  EXPECT_EQ(pointersOf(index, "SMITH"), (std::set<uint32_t>{1}));
}

}  // namespace
}  // namespace vorn::testing
