// vorn standardize STANDARDIZER FILE --columns: a CSV of ids and the
// standardizer's fields from quoted and accented names, the same for any
// number of workers, and an unknown column listing the header's.
#include <gtest/gtest.h>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// The rows cover a comma inside quotes, two-byte UTF-8 letters and doubled quotes. The literal is
// split before the "a" because a hex escape takes in every hex digit that follows it.
constexpr char kPeople[] =
    "id,first,last\n"
    "p1,\"Smith, Jr\",John\n"
    "p2,Jos\xc3\xa9,Garc\xc3\xad" "a\n"
    "p3,\"Mary \"\"May\"\"\",O'Neil\n";

class ColumnStandardizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the file is not written and the test body does not run.
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    dir.write("people.csv", kPeople);
  }
  TempDir dir;
};

TEST_F(ColumnStandardizeTest, WritesTheIdAndTheDictionaryFields) {
  VornRun run = runVorn(dir.path(), {"standardize", "usname", "people.csv", "--columns", "first,last", "--id", "id", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "id,NP,FN,FS,MN,LN,SF,LS,LR,XT");
  // The leading newline ties the match to the start of a row. The quoted "Smith, Jr" must reach
  // the standardizer whole and come out as LN SMITH and SF JR.
  EXPECT_NE(run.out.find("\np1,,JOHN,JOHN,,SMITH,JR,"), std::string::npos) << run.out;
  // Upper-casing has to work on the UTF-8 letter: C3 A9 becomes C3 89.
  EXPECT_NE(run.out.find("\np2,,JOS\xc3\x89,"), std::string::npos) << run.out;
  // The quotes around May belong to the value, so the output doubles them again inside a quoted
  // field; O'Neil loses its apostrophe.
  EXPECT_NE(run.out.find(",\"\"\"MAY\"\"\",ONEIL,"), std::string::npos) << run.out;
}

TEST_F(ColumnStandardizeTest, AnyNumberOfWorkersWritesTheSameRows) {
  std::string many = "first,last\n";
  for (int r = 0; r < 700; ++r) many += (r % 3 == 0 ? "Ann" : r % 3 == 1 ? "Bob" : "Jos\xc3\xa9") + std::string(",Lee\n");
  dir.write("many.csv", many);
  VornRun alone = runVorn(dir.path(), {"standardize", "usname", "many.csv", "--columns", "first,last", "-q", "-j", "1"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  // Without --id the rows are identified by number, and the last of the 700 must carry 700.
  EXPECT_NE(alone.out.find("\n700,"), std::string::npos);
  for (const char *jobs : {"2", "3", "7"}) {
    VornRun shared = runVorn(dir.path(), {"standardize", "usname", "many.csv", "--columns", "first,last", "-q", "-j", jobs});
    // The whole output is compared, so rows written out of order fail as well as wrong ones.
    EXPECT_EQ(shared.out, alone.out) << jobs;
  }
}

TEST_F(ColumnStandardizeTest, AnUnknownColumnListsTheHeader) {
  VornRun run = runVorn(dir.path(), {"standardize", "usname", "people.csv", "--columns", "first,surname"});
  EXPECT_NE(run.status, 0);
  // The bad column must be refused before anything, even the header, goes to standard output.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--columns: people.csv: no column named \"surname\"; the columns are \"id\", \"first\", \"last\""),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace vorn::testing
