// Finds through the in-memory indexes of long bucket chains give what a
// walk along the chain gives: after keys are added, removed and moved by
// splits, in any case of the key, for keys that share a fingerprint past
// the candidates an index hands out, and with few buffers that evict pages
// and read them again, in a change and after a read-only open.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "index/bucket_digest.h"
#include "index_fixture.h"

namespace vorn::testing {
namespace {

uint32_t oneBucket(int32_t, const char *) { return 0; }

// Four hash values: the leaf splits to the last bit, then its chains grow.
uint32_t fourBuckets(int32_t, const char *key) {
  uint32_t sum = 0;
  for (const char *c = key; *c != '\0'; ++c) sum += static_cast<unsigned char>(*c);
  return sum % 4;
}

std::string numbered(const char *prefix, int n) {
  char key[40];
  std::snprintf(key, sizeof key, "%s%05d\\X", prefix, n);
  return key;
}

std::string lowered(std::string key) {
  for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

class ChainIndex : public IndexTest, public ::testing::WithParamInterface<VORN_UserHashFn> {
 protected:
  VORN_Index *openHashed(int32_t access = 1, int16_t buffers = 200) {
    VORN_Index *index = open("NAMES", 'U', 'S', access, nullptr, buffers);
    EXPECT_NE(index, nullptr);
    VORN_dbSetUserHashFunc(index, GetParam(), 0);
    return index;
  }

  void insert(VORN_Index *index, const std::string &key, uint32_t pointer) {
    ASSERT_EQ(VORN_dbInsert(index, key.c_str(), pointer, 0), 0) << key;
    model_[key].push_back(pointer);
  }

  std::vector<uint32_t> listed(VORN_Index *index, const std::string &key) {
    std::vector<uint32_t> pointers;
    if (VORN_dbFind(index, key.c_str()) != 0) return pointers;
    for (int32_t pointer; (pointer = VORN_dbGetNext(index)) > 0;) pointers.push_back(static_cast<uint32_t>(pointer));
    return pointers;
  }

  // Every key of the model, in its own spelling and lower-cased, and keys never inserted.
  void expectModel(VORN_Index *index) {
    for (const auto &[key, pointers] : model_) {
      ASSERT_EQ(listed(index, key), pointers) << key;
      ASSERT_EQ(listed(index, lowered(key)), pointers) << lowered(key);
    }
    for (int n = 0; n < 50; ++n) ASSERT_TRUE(listed(index, numbered("ABSENT", n)).empty());
  }

  // The chains of the file that have an index now.
  static int indexedChains(VORN_Index *index) {
    const DigestTable &table = index->file->digests;
    int chains = 0;
    for (uint32_t page = 0; page < table.size; ++page) chains += table.links[page].slots != nullptr;
    return chains;
  }

  std::map<std::string, std::vector<uint32_t>> model_;
};

TEST_P(ChainIndex, FindsFollowInsertsDeletesAndSplits) {
  VORN_Index *index = openHashed();
  uint32_t pointer = 0;
  for (int n = 0; n < 600; ++n) insert(index, numbered("KEY", n), ++pointer);
  expectModel(index);
  ASSERT_GT(indexedChains(index), 0);
  for (int n = 0; n < 600; n += 3) {
    ASSERT_EQ(VORN_dbDeleteAll(index, numbered("KEY", n).c_str()), 0);
    model_.erase(numbered("KEY", n));
  }
  expectModel(index);
  for (int n = 0; n < 300; ++n) insert(index, numbered("NEW", n), ++pointer);
  for (int n = 1; n < 600; n += 3) insert(index, numbered("KEY", n), ++pointer);
  expectModel(index);
  ASSERT_EQ(VORN_dbFlush(index), 0);
  close(index);
  index = openHashed(1, 5);
  expectModel(index);
  for (int n = 1; n < 600; n += 6) {
    ASSERT_EQ(VORN_dbDeleteAll(index, numbered("KEY", n).c_str()), 0);
    model_.erase(numbered("KEY", n));
  }
  for (int n = 300; n < 400; ++n) insert(index, numbered("NEW", n), ++pointer);
  expectModel(index);
  ASSERT_EQ(VORN_dbFlush(index), 0);
  close(index);
  index = openHashed(0, 5);
  expectModel(index);
  EXPECT_GT(indexedChains(index), 0);
}

TEST_P(ChainIndex, KeysSharingAFingerprintPastTheCandidates) {
  std::map<uint16_t, std::vector<std::string>> byFingerprint;
  std::vector<std::string> *shared = nullptr;
  for (int n = 0; shared == nullptr; ++n) {
    std::vector<std::string> &keys = byFingerprint[keyFingerprint(numbered("FP", n).c_str())];
    keys.push_back(numbered("FP", n));
    if (keys.size() == 12) shared = &keys;
  }
  VORN_Index *index = openHashed();
  uint32_t pointer = 0;
  for (int n = 0; n < 300; ++n) insert(index, numbered("KEY", n), ++pointer);
  for (const std::string &key : *shared) insert(index, key, ++pointer);
  expectModel(index);
  ASSERT_GT(indexedChains(index), 0);
  ASSERT_EQ(VORN_dbDeleteAll(index, (*shared)[3].c_str()), 0);
  model_.erase((*shared)[3]);
  expectModel(index);
}

INSTANTIATE_TEST_SUITE_P(Hashes, ChainIndex, ::testing::Values(oneBucket, fourBuckets));

}  // namespace
}  // namespace vorn::testing
