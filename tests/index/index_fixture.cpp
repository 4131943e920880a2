// The disk index test fixture.
#include "index_fixture.h"

#include <algorithm>

#include "index/bitmap.h"
#include "index/bucket.h"
#include "index/relation.h"
#include "support/temp_dir.h"

namespace vorn::testing {

// Closes the newest handle first. Each close takes its handle out of handles_, which ends the
// loop, so a test may also call this midway to drop its handles.
void IndexTest::TearDown() {
  while (!handles_.empty()) close(handles_.back());
}

// Index numbers start again at 0 under each FILE line, so NAMES and PLACES share a number in
// different files.
std::string IndexTest::catalogueText() const {
  return "FILE " + namesFile() + "\nINDEX 0 NAMES\nINDEX 1 CITY\nFILE " + placesFile() +
         "\nINDEX 0 PLACES\nEND\n";
}

VORN_Index *IndexTest::open(const char *name, char keyType, char keyLength, int32_t accessMode, int32_t *code,
                            int16_t buffers) {
  return openWith(catalogueText(), name, keyType, keyLength, accessMode, code, buffers);
}

VORN_Index *IndexTest::openWith(const std::string &catalogue, const char *name, char keyType, char keyLength,
                                int32_t accessMode, int32_t *code, int16_t buffers, int16_t pages,
                                int16_t extension) {
  const char *blocks[] = {catalogue.c_str(), nullptr};
  // Takes the result code when the caller wants none, so that the library gets a valid pointer
  // either way.
  int32_t ignored;
  VORN_Index *index = VORN_dbOpen(name, keyType, keyLength, code == nullptr ? &ignored : code, buffers, pages,
                                  extension, blocks, "vorn tests", accessMode);
  if (index != nullptr) handles_.push_back(index);
  return index;
}

void IndexTest::close(VORN_Index *&index) {
  auto held = std::find(handles_.begin(), handles_.end(), index);
  if (held != handles_.end()) handles_.erase(held);
  EXPECT_EQ(VORN_dbClose(&index), 0);
}

// Closes just the handle passed in; others of the same file stay open. The new handle is the
// return value and is not stored in index.
VORN_Index *IndexTest::reopen(VORN_Index *&index, const char *name, int32_t accessMode) {
  close(index);
  return open(name, 'R', 'S', accessMode);
}

namespace {

bool collect(void *context, uint32_t pointer) {
  static_cast<std::set<uint32_t> *>(context)->insert(pointer);
  return true;
}

}  // namespace

std::set<uint32_t> pointersOf(VORN_Index *index, const std::string &key) {
  std::set<uint32_t> pointers;
  if (findEntry(index, SearchMode::kExact, key.c_str()) != Search::kFound) return pointers;
  EntryData data = index->found.data;
  if (data.kind == kDirectEntry) {
    pointers.insert(data.value);
  } else if (data.kind == kRelationEntry) {
    EXPECT_EQ(visitRelation(index, {data.value, data.cell}, collect, &pointers), 0);
  } else {
    EXPECT_EQ(visitBitmap(index, data.value, collect, &pointers), 0);
  }
  return pointers;
}

int entryKind(VORN_Index *index, const std::string &key) {
  if (findEntry(index, SearchMode::kExact, key.c_str()) != Search::kFound) return -1;
  return index->found.data.kind;
}

namespace {

void reportDamage(std::string *damage, const std::string &what) {
  if (damage == nullptr) {
    ADD_FAILURE() << what;
  } else {
    *damage += what + "; ";
  }
}

}  // namespace

std::multiset<std::string> storedKeys(VORN_Index *index, std::string *damage) {
  std::multiset<std::string> keys;
  for (uint32_t number = 1; number <= lastPageOf(index->file); ++number) {
    PageRef page;
    if (!page.readAny(index->file, number, "test")) {
      reportDamage(damage, "page " + std::to_string(number) + " unreadable");
      continue;
    }
    // The indexes of a file share its pages, so both the page type and the index number have to
    // match.
    if (pageTypeOf(page.image) != kBucketPage || indexNumberOf(page.image) != index->indexNumber) continue;
    for (uint32_t offset = kEntriesStart; offset < entriesEnd(page.image) && page.image[offset] != 0;) {
      BucketEntry entry;
      if (!readEntry(page.image, offset, &entry, "test")) {
        reportDamage(damage, "entry at " + std::to_string(offset) + " of page " + std::to_string(number));
        // The size of an unreadable entry is unknown, so the next one cannot be located; the scan
        // goes on with the next page.
        break;
      }
      keys.insert(entry.key);
      offset += entry.size;
    }
  }
  return keys;
}

std::string pageBytes(const std::string &path, long page) {
  std::string bytes = readFile(path);
  // The header block comes first: page -1 starts at byte 0, page 0 at 1024, page 2 at 3072. A page
  // that the file does not hold in full gives an empty string.
  size_t offset = static_cast<size_t>((page + 1) * 1024);
  return offset + 1024 <= bytes.size() ? bytes.substr(offset, 1024) : std::string();
}

uint32_t word(const std::string &bytes, size_t offset) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data() + offset);
  // Low byte first: 05 01 00 00 gives 5 + 256 = 261. The top byte is widened before its shift
  // because 128 or more would overflow a signed int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace vorn::testing
