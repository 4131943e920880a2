// Queries of keys: they find what the same query written as text finds,
// fuzzy keys and keys with payloads included, and they read as that text.
#include "pipeline/index/key_query.h"

#include <gtest/gtest.h>

#include "pipeline/host/session.h"
#include "pipeline/index/index_files.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

// Builds two small index sequences over the same six records and checks that a KeyQuery finds in
// them what its own text form finds. Keys are added with the handle and the name of their
// sequence: the handle serves the compiled program, the name the text. A query is run from one
// sequence but may hold keys of the other, and each pointer ties a record's name to its city.
class KeyQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    catalogue = std::make_unique<Catalogue>(dir.write("keys.xrf", "FILE keys.vix\nINDEX 1 NAMES\nINDEX 2 CITY\n"),
                                            kRebuildAdvice);
    names = std::make_unique<IndexSequence>(*catalogue, "NAMES", IndexSequence::kReadWrite, 'S');
    city = std::make_unique<IndexSequence>(*catalogue, "CITY", IndexSequence::kReadWrite);
    // Pointer n takes entry n - 1 of both lists, so record 3 is SMITH\1975 in BOSTON. The part
    // after the backslash is the payload.
    const char *nameKeys[] = {"SMITH\\1980", "SMYTH\\1980", "SMITH\\1975", "SMITHE", "JONES", "SMITH"};
    const char *cityKeys[] = {"BOSTON", "DAYTON", "BOSTON", "SPRINGFIELD", "BOSTON", "DAYTON"};
    for (uint32_t pointer = 1; pointer <= 6; ++pointer) {
      names->insert(nameKeys[pointer - 1], pointer);
      city->insert(cityKeys[pointer - 1], pointer);
    }
  }

  // Members are destroyed from last to first: the sequences go before their catalogue, the
  // catalogue before its folder, and the session last.
  LibrarySession session;
  vorn::testing::TempDir dir;
  std::unique_ptr<Catalogue> catalogue;
  std::unique_ptr<IndexSequence> names;
  std::unique_ptr<IndexSequence> city;
};

TEST_F(KeyQueryTest, FindsWhatItsTextFinds) {
  struct Key {
    bool inCity;
    std::string key;
    bool fuzzy;
  };
  const std::vector<std::vector<Key>> queries = {
      {{false, "SMITH\\1980", false}},
      {{false, "SMITH\\1980", true}},
      {{false, "SMITH", true}, {true, "DAYTON", false}},
      {{true, "BOSTON", false}, {false, "SMITH\\1975", false}, {false, "JONES", true}},
      {{false, "NOBODY", false}, {true, "NOWHERE", true}},
  };
  for (const std::vector<Key> &keys : queries) {
    KeyQuery query;
    for (const Key &key : keys)
      query.add(key.inCity ? city->handle() : names->handle(), key.inCity ? "CITY" : "NAMES", key.key, key.fuzzy);
    std::vector<uint32_t> byKeys = names->query(query, 0, 100);
    EXPECT_EQ(byKeys, names->query(query.text(), 0, 100)) << query.text();
    // A limit of 2 must give the start of the full result, not some other two; the min covers
    // queries that find fewer.
    EXPECT_EQ(names->query(query, 0, 2),
              std::vector<uint32_t>(byKeys.begin(), byKeys.begin() + std::min<size_t>(2, byKeys.size())));
  }
}

TEST_F(KeyQueryTest, ReadsAsTheQueryText) {
  KeyQuery query;
  EXPECT_TRUE(query.empty());
  query.add(names->handle(), "NAMES", "SMITH\\1980", true);
  query.add(city->handle(), "CITY", "NEW YORK", false);
  EXPECT_FALSE(query.empty());
  EXPECT_EQ(query.text(), "NAMES = \"SMITH\\1980\"? / CITY = \"NEW YORK\"");
  // The program puts its operands before the operator: the two keys, then the '/' that joins them.
  // The text has it between them.
  std::vector<VORN_QueryItem> program = query.program();
  ASSERT_EQ(program.size(), 3u);
  EXPECT_EQ(program[0].flag, '?');
  EXPECT_EQ(program[1].index, city->handle());
  EXPECT_EQ(program[2].type, '/');
}

}  // namespace
}  // namespace vorn::pipeline
