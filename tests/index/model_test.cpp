// A model-based test of the disk index: random sequences of inserts,
// deletes, delete-alls, group inserts, cache-size changes, relation-limit
// changes, flushes, closes and reopens, checked after every step against a
// plain map of key to set of pointers.  Every run names its seed.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "index/key_lists.h"
#include "index_fixture.h"

namespace vorn::testing {
namespace {

// Applies each random operation to the disk index and to an in-memory model, then compares the
// two. A Configuration fixes one run: step() picks a key and an operation, the helpers change
// model_ and index_ together and check the return code, and checkAll() compares the contents.
// random_ is seeded once and supplies every draw, so a seed repeats its run as long as the number
// and order of draws stay the same; a new draw in a helper changes the steps after it.
struct Configuration {
  char keyType;
  char keyLength;
  int16_t buffers;
  uint32_t seed;
  int steps;
};

// Few distinct values, so that keys share buckets and grow overflow chains.
uint32_t clusteredHash(int32_t, const char *key) {
  uint32_t sum = 0;
  for (const char *c = key; *c != '\0'; ++c) sum += static_cast<unsigned char>(*c);
  // The remainder leaves seven possible hashes: SMITH adds up to 389 and gives 4. The cast above
  // keeps the sum the same whether char is signed or not.
  return sum % 7;
}

class IndexModel : public IndexTest, public ::testing::WithParamInterface<Configuration> {
 protected:
  void TearDown() override {
    relationLimit = kDefaultRelationLimit;
    IndexTest::TearDown();
  }

  // Runs at the start and after every close. A new handle needs the hash function and cache size
  // set again, the hash before any key is looked up, or stored keys would be sought in the wrong
  // place.
  void openIndex() {
    const Configuration &config = GetParam();
    index_ = open("NAMES", config.keyType, config.keyLength, 1, nullptr, config.buffers);
    ASSERT_NE(index_, nullptr);
    if (config.keyType == 'U') VORN_dbSetUserHashFunc(index_, clusteredHash, 0);
    ASSERT_EQ(VORN_dbSetInsertCacheSize(index_, cacheSize_), 0);
  }

  // No two keys may differ in case alone: the index would treat them as one entry and the model as
  // two. The key of 83 characters is the longest the index accepts.
  std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    for (int n = 0; n < 24; ++n) keys.push_back(numbered("K", n * 37));
    for (int n = 0; n < 6; ++n) keys.push_back(numbered("SMITH\\", n));
    keys.push_back("SMITH");
    keys.push_back(std::string(83, 'L'));
    keys.push_back(std::string(60, 'M') + "\\PAYLOAD");
    for (int n = 0; n < 5; ++n) keys.push_back(numbered("ROBERTS", n));
    return keys;
  }

  uint32_t randomPointer() {
    // Seven draws in ten stay within 200, so repeats and dense lists are common; one in twenty
    // ranges up to 70000. Adding 1 keeps out 0, which ends a group and is refused by an insert.
    int band = static_cast<int>(random_() % 100);
    uint32_t top = band < 70 ? 200 : band < 95 ? 20000 : 70000;
    return 1 + static_cast<uint32_t>(random_() % top);
  }

  // What the index holds for key: its pages and the insert cache's items.
  std::set<uint32_t> observed(const std::string &key) {
    std::set<uint32_t> pointers = pointersOf(index_, key);
    for (int32_t item = 0; item < index_->cache.count; ++item)
      if (key == index_->cache.items[item].key) pointers.insert(index_->cache.items[item].pointer);
    return pointers;
  }

  // Every key against the model; the scan of every bucket page for keys
  // stored twice or never inserted when withPages is set.
  void checkAll(bool withPages) {
    for (const auto &[key, pointers] : model_) {
      ASSERT_EQ(observed(key), pointers) << key;
    }
    for (const std::string &key : keys_) {
      if (model_.count(key) == 0) {
        ASSERT_TRUE(observed(key).empty()) << key << " was invented";
      }
    }
    if (!withPages) return;
    std::multiset<std::string> stored = storedKeys(index_);
    for (const std::string &key : stored) ASSERT_EQ(stored.count(key), 1u) << key << " stored twice";
    for (const std::string &key : stored) ASSERT_EQ(model_.count(key), 1u) << key << " stored but not inserted";
  }

  void insertOne(const std::string &key, uint32_t pointer) {
    bool known = model_[key].insert(pointer).second == false;
    int32_t code = VORN_dbInsert(index_, key.c_str(), pointer, 0);
    // With a cache either code is accepted here; checkAll() still compares what was stored.
    if (cacheSize_ > 0) {
      ASSERT_TRUE(code == 0 || code == 12) << code;
    } else {
      ASSERT_EQ(code, known ? 12 : 0);
    }
  }

  void insertGroup(const std::string &key) {
    std::vector<uint32_t> group;
    for (int n = 1 + static_cast<int>(random_() % 20); n > 0; --n) group.push_back(randomPointer());
    group.push_back(0);
    int32_t expected = 0;
    // A group stops at its first duplicate, including one repeated within the group, so the model
    // stops there too and takes none of the rest.
    for (size_t n = 0; group[n] != 0 && expected == 0; ++n)
      if (!model_[key].insert(group[n]).second) expected = 12;
    if (model_[key].empty()) model_.erase(key);
    ASSERT_EQ(VORN_dbInsertGroup(index_, key.c_str(), group.data()), expected);
  }

  void deleteOne(const std::string &key) {
    auto found = model_.find(key);
    uint32_t pointer = randomPointer();
    if (found != model_.end() && random_() % 5 != 0) {
      auto chosen = found->second.begin();
      std::advance(chosen, random_() % found->second.size());
      pointer = *chosen;
    }
    int32_t code = VORN_dbDelete(index_, key.c_str(), pointer);
    if (found == model_.end()) {
      ASSERT_EQ(code, 7);
    } else if (found->second.erase(pointer) == 0) {
      ASSERT_EQ(code, 8);
    } else {
      ASSERT_TRUE(code == 0 || code == 18) << code;
      // An emptied key must leave the model, because its absence there is what predicts code 7.
      if (found->second.empty()) model_.erase(found);
    }
  }

  void deleteAll(const std::string &key) {
    ASSERT_EQ(VORN_dbDeleteAll(index_, key.c_str()), model_.erase(key) == 1 ? 0 : 7);
  }

  // Phases of growth and of shrinking alternate, so that lists pass every
  // form both ways.
  void step(int number) {
    const std::string &key = keys_[random_() % keys_.size()];
    bool shrinking = number / 150 % 2 == 1;
    int choice = static_cast<int>(random_() % 100);
    // Steps 150 to 299 shrink, 300 to 449 grow, and so on. Sending choices 0 to 54 to the delete
    // branch raises single deletes from 17 to 72 in 100 draws.
    if (shrinking && choice < 55) choice = 60;
    if (choice < 55) {
      insertOne(key, randomPointer());
    } else if (choice < 72) {
      deleteOne(key);
    } else if (choice < 76) {
      deleteAll(key);
    } else if (choice < 83) {
      insertGroup(key);
    } else if (choice < 87) {
      static const int32_t sizes[] = {0, 1, 3, 7, 40};
      cacheSize_ = sizes[random_() % 5];
      ASSERT_EQ(VORN_dbSetInsertCacheSize(index_, cacheSize_), 0);
    } else if (choice < 90) {
      static const int32_t records[] = {64, 160, 3200, 100000};
      VORN_dbSetNumRecords(index_, records[random_() % 4]);
    } else if (choice < 93) {
      ASSERT_EQ(VORN_dbFlush(index_), 0);
    } else if (choice < 95) {
      close(index_);
      openIndex();
    } else {
      for (int n = 0; n < 30; ++n) insertOne(key, randomPointer());
    }
  }

  VORN_Index *index_ = nullptr;
  std::mt19937 random_;
  std::vector<std::string> keys_;
  std::map<std::string, std::set<uint32_t>> model_;
  int32_t cacheSize_ = 0;
};

TEST_P(IndexModel, NothingIsLostOrInvented) {
  const Configuration &config = GetParam();
  random_.seed(config.seed);
  keys_ = makeKeys();
  openIndex();
  for (int n = 0; n < config.steps; ++n) {
    SCOPED_TRACE(::testing::Message() << "seed " << config.seed << ", step " << n);
    step(n);
    // An ASSERT inside a helper returns from that helper alone, so the loop has to look for the
    // failure itself.
    if (HasFatalFailure()) return;
    checkAll(n % 10 == 0);
    if (HasFatalFailure()) return;
  }
  // After the close and reopen, the contents compared must come from the file.
  close(index_);
  openIndex();
  checkAll(true);
}

// 1500 steps make ten phases of 150, five growing and five shrinking. The U runs use
// clusteredHash.
INSTANTIATE_TEST_SUITE_P(Seeds, IndexModel,
                         ::testing::Values(Configuration{'R', 'S', 5, 1, 1500}, Configuration{'R', 'L', 7, 2, 1500},
                                           Configuration{'S', 'S', 5, 3, 1500}, Configuration{'Z', 'S', 20, 4, 1500},
                                           Configuration{'U', 'S', 6, 5, 1500}, Configuration{'R', 'S', 50, 6, 1500},
                                           Configuration{'U', 'S', 5, 7, 1500}, Configuration{'R', 'L', 5, 8, 1500}));

}  // namespace
}  // namespace vorn::testing
