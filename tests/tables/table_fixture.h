// A registry and a temporary folder for the table tests, with helpers that
// load a table from text and read it back.
#ifndef VORN_TESTS_TABLES_TABLE_FIXTURE_H
#define VORN_TESTS_TABLES_TABLE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tables/lookup.h"
#include "tables/table.h"

namespace vorn::testing {

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tblCreateRegistry(&registry), 0); }
  void TearDown() override { tblFreeAll(registry); }

  // Writes content to name.txt and loads it under name.
  int load(const std::string &name, const std::string &content, char caseMode = 'I') {
    return tblLoad(registry, name.c_str(), dir.write(name + ".txt", content).c_str(), caseMode);
  }
  LookupTable *table(const std::string &name) {
    LookupTable *found = nullptr;
    EXPECT_EQ(tblResolve(registry, name.c_str(), &found), 0);
    return found;
  }
  // Every row of the table, joined by backslashes.
  std::vector<std::string> rows(const std::string &name) {
    std::vector<std::string> all;
    char text[kTableRowTextSize];
    for (int row = 1; tblGetField(registry, name.c_str(), row, 0, text, sizeof text) == 0; ++row)
      all.push_back(text);
    return all;
  }

  TableRegistry *registry = nullptr;
  TempDir dir;
};

}  // namespace vorn::testing

#endif
