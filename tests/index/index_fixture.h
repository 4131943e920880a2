// A temporary folder with a catalogue of two index files for the disk
// index tests, handles that are closed at the end, and readers of what an
// index holds that go past the exported interface.
#ifndef VORN_TESTS_INDEX_INDEX_FIXTURE_H
#define VORN_TESTS_INDEX_INDEX_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "index/index_handle.h"
#include "support/temp_dir.h"
#include "vorn/index.h"

namespace vorn::testing {

// The catalogue: NAMES (0) and CITY (1) in names.idx, PLACES (0) in places.idx.
class IndexTest : public ::testing::Test {
 protected:
  void TearDown() override;

  std::string catalogueText() const;
  // Opens name from the fixture's catalogue; the handle is closed at the end.
  VORN_Index *open(const char *name, char keyType = 'R', char keyLength = 'S', int32_t accessMode = 1,
                   int32_t *code = nullptr, int16_t buffers = 10);
  VORN_Index *openWith(const std::string &catalogue, const char *name, char keyType, char keyLength,
                       int32_t accessMode, int32_t *code, int16_t buffers, int16_t pages = 10,
                       int16_t extension = 10);
  void close(VORN_Index *&index);
  // Closes everything and opens name again.
  VORN_Index *reopen(VORN_Index *&index, const char *name, int32_t accessMode = 1);

  std::string namesFile() const { return dir_.file("names.idx"); }
  std::string placesFile() const { return dir_.file("places.idx"); }

  TempDir dir_;
  std::vector<VORN_Index *> handles_;
};

// What the sequence's pages hold (not what its insert cache holds).
// The pointers stored under key, read from the entry, relation or bitmap.
std::set<uint32_t> pointersOf(VORN_Index *index, const std::string &key);
// The kind of key's entry (0, 1, 2), or -1 when the key is absent.
int entryKind(VORN_Index *index, const std::string &key);
// Every key of the sequence, read from its bucket pages.  A page that cannot
// be read is a test failure, or is described in damage when that is given.
std::multiset<std::string> storedKeys(VORN_Index *index, std::string *damage = nullptr);
// The 1024 bytes of page n of a file (page 0 is the directory page; -1 the header block).
std::string pageBytes(const std::string &path, long page);
uint32_t word(const std::string &bytes, size_t offset);

}  // namespace vorn::testing

#endif
