// The bytes of an index file after a fixed workload: inserts with and
// without the insert cache, deletes and delete-alls, relations that become
// bitmaps and back, long overflow chains of keys that share their key
// part.  The file must come out byte for byte as recorded, whatever the
// number of page buffers, so that no change to how pages are read, cached
// or searched changes what is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "index/key_lists.h"
#include "index_fixture.h"

namespace vorn::testing {
namespace {

struct Case {
  char keyType;
  char keyLength;
  uint64_t digest;  // FNV-1a of the file's bytes
};

uint64_t fnv1a(const std::string &bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

std::string fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Few surnames, many payloads: the keys of one surname share a hash.
std::vector<std::string> workloadKeys() {
  static const char *kSurnames[] = {"SMITH", "JONES", "garcia", "MILLER", "O'BRIEN", "LEE"};
  std::vector<std::string> keys;
  char payload[16];
  for (int n = 0; n < 900; ++n) {
    std::snprintf(payload, sizeof payload, "%04d%02d", 1920 + n % 80, n / 80 + 1);
    keys.push_back(std::string(kSurnames[n % 6]) + "\\" + payload);
  }
  keys.push_back(std::string(83, 'Q'));
  return keys;
}

class FileBytes : public IndexTest, public ::testing::WithParamInterface<Case> {
 protected:
  void TearDown() override {
    relationLimit = kDefaultRelationLimit;
    IndexTest::TearDown();
  }

  void runWorkload(int16_t buffers) {
    const Case &config = GetParam();
    VORN_Index *index = open("NAMES", config.keyType, config.keyLength, 1, nullptr, buffers);
    ASSERT_NE(index, nullptr);
    std::vector<std::string> keys = workloadKeys();
    std::mt19937 random(5);
    VORN_dbSetNumRecords(index, 3200);
    for (uint32_t pointer = 1; pointer <= 6000; ++pointer) {
      if (pointer == 3000) VORN_dbSetInsertCacheSize(index, 700);
      size_t key = random() % (pointer % 7 == 0 ? 8 : keys.size());
      VORN_dbInsert(index, keys[key].c_str(), pointer, 0);
    }
    VORN_dbSetInsertCacheSize(index, 0);
    for (uint32_t pointer = 1; pointer <= 6000; pointer += 3) {
      size_t key = random() % keys.size();
      VORN_dbDelete(index, keys[key].c_str(), pointer);
      if (pointer % 61 == 0) VORN_dbDeleteAll(index, keys[random() % keys.size()].c_str());
    }
    ASSERT_EQ(VORN_dbFlush(index), 0);
    for (uint32_t pointer = 7000; pointer < 8000; ++pointer)
      VORN_dbInsert(index, keys[random() % keys.size()].c_str(), pointer, 0);
    close(index);
  }
};

TEST_P(FileBytes, AreAsRecordedWithAnyNumberOfBuffers) {
  for (int16_t buffers : {5, 40, 3000}) {
    SCOPED_TRACE(::testing::Message() << buffers << " buffers");
    std::remove(namesFile().c_str());
    runWorkload(buffers);
    if (HasFatalFailure()) return;
    EXPECT_EQ(fnv1a(fileBytes(namesFile())), GetParam().digest);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, FileBytes,
                         ::testing::Values(Case{'R', 'S', 12644035349773364807ull},
                                           Case{'R', 'L', 10467792813278068877ull},
                                           Case{'Z', 'S', 7203474745584221825ull}));

}  // namespace
}  // namespace vorn::testing
