// The convert tables and value files that a pattern file names: found
// beside the pattern file first, then under the name as it stands (beside
// the specification).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compile_fixture.h"

namespace vorn::testing {
namespace {

// The process Addr, its files in rules/ (PROCESSFILE Addr rules/street).
class CompanionFiles : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    std::filesystem::create_directory(dir.file("rules"));
  }
  int16_t compileInRules(const std::string &patterns) {
    writeProcess("rules/street", patterns);
    return compile("RECORD 80\nSTANDARDIZE Addr\nPROCESSFILE Addr rules/street\n");
  }
};

struct CompanionCase {
  const char *patterns;
  const char *file;      // written beside the specification, and in rules/ when inRules
  const char *goodText;  // what the file found must hold
  bool inRules;
  const char *foundUnder;  // the name the handle's value-file table holds
};

class CompanionLookup : public CompanionFiles,
                        public ::testing::WithParamInterface<CompanionCase> {};

// The copy beside the specification is unreadable as a convert table
// (and an empty value file) whenever the one in rules/ must win.
TEST_P(CompanionLookup, BesideThePatternFileFirst) {
  const CompanionCase &c = GetParam();
  if (c.inRules) {
    write(std::string("rules/") + c.file, c.goodText);
    write(c.file, "AVENUE\n");
  } else {
    write(c.file, c.goodText);
  }
  ASSERT_EQ(compileInRules(c.patterns), 0) << console();
  ASSERT_EQ(stan->valueFileCount, 1);
  EXPECT_STREQ(stan->valueFiles[0].name, c.foundUnder);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CompanionLookup,
    ::testing::Values(
        CompanionCase{"T\nCONVERT [1] @conv.tbl TEMP\nEXIT\n", "conv.tbl", "FIRST 1ST\n", true,
                      "rules/conv.tbl"},
        CompanionCase{"T\nCONVERT [1] @conv.tbl TEMP\nEXIT\n", "conv.tbl", "FIRST 1ST\n", false,
                      "conv.tbl"},
        CompanionCase{"T=@vals.txt\nEXIT\n", "vals.txt", "MAIN\n", true, "rules/vals.txt"},
        CompanionCase{"T=@vals.txt\nEXIT\n", "vals.txt", "MAIN\n", false, "vals.txt"}));

// Two pattern files in two folders that name the same convert table name
// each get their own table.
TEST_F(CompanionFiles, SameNameInTwoFoldersIsTwoTables) {
  std::filesystem::create_directory(dir.file("names"));
  writeProcess("rules/street", "T\nCONVERT [1] @conv.tbl TEMP\nEXIT\n");
  writeProcess("names/person", "T\nCONVERT [1] @conv.tbl TEMP\nEXIT\n");
  write("rules/conv.tbl", "FIRST 1ST\n");
  write("names/conv.tbl", "BILL WILLIAM\n");
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\nSTANDARDIZE Name\n"
                    "PROCESSFILE Addr rules/street\nPROCESSFILE Name names/person\n"),
            0)
      << console();
  EXPECT_STREQ(stan->patternActions[0][0]->fileName, "rules/conv.tbl");
  EXPECT_STREQ(stan->patternActions[1][0]->fileName, "names/conv.tbl");
  EXPECT_EQ(stan->valueFileCount, 2);
}

// A file beside the pattern file whose whole name does not fit the table
// is refused, not passed over for the one beside the specification.
TEST_F(CompanionFiles, FoundNameTooLongIsRefused) {
  std::string folder = "rules/" + std::string(60, 'f');
  std::filesystem::create_directory(dir.file(folder));
  std::string table = std::string(40, 't') + ".tbl";
  write(folder + "/" + table, "FIRST 1ST\n");
  write(table, "FIRST 1ST\n");
  writeProcess(folder + "/street", "T\nCONVERT [1] @" + table + " TEMP\nEXIT\n");
  write("Addr.dct", kDictionary);
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\nPROCESSFILE Addr " + folder + "/street Addr\n"),
            1);
  EXPECT_NE(console().find("Error: string too long:\n"), std::string::npos) << console();
}

}  // namespace
}  // namespace vorn::testing
