// The options of the vorn command itself, and what a usage error tells.
#include <gtest/gtest.h>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Runs the vorn command in a temporary folder and checks its exit status and the text it writes.
// The fixture skips its tests when the command was not built and holds the folder they run in. The
// test of --version compares standard output whole, while the test of usage errors goes through a
// table of wrong command lines and searches the error output for each expected text.
class CommonOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
  }
  TempDir dir;
};

TEST_F(CommonOptionsTest, VersionIsTheProjects) {
  VornRun run = runVorn(dir.path(), {"--version"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "vorn " VORN_VERSION "\n");
}

// A usage error points at the --help of the command that was named.
TEST_F(CommonOptionsTest, UsageErrorsPointAtTheCommandsHelp) {
  dir.write("file.txt", "x\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{}, "Run 'vorn --help' for the usage.\n"},
      {{"link"}, "vorn: CONFIG is required\nRun 'vorn link --help' for the usage.\n"},
      {{"index", "build", "missing.xrf"}, "Run 'vorn index build --help' for the usage.\n"},
      {{"index", "query", "file.txt", "NAME"}, "Run 'vorn index query --help' for the usage.\n"},
      {{"match", "file.txt", "--dict", "file.txt", "--case", "file.txt", "--candidates", "file.txt", "--top", "0"},
       "vorn: --top: '0' is not a whole number of at least 1\nRun 'vorn match --help' for the usage.\n"},
      {{"match", "file.txt", "--dict", "file.txt", "--case", "file.txt", "--candidates", "file.txt", "--top", "two"},
       "--top: 'two' is not a whole number of at least 1\n"},
  };
  for (const Case &c : cases) {
    VornRun run = runVorn(dir.path(), c.arguments);
    // Status 2 sets a wrong command line apart from a run that fails at its work, which ends with
    // 1.
    EXPECT_EQ(run.status, 2) << c.message;
    // The message is searched for, not compared whole, so a case may give just a part: the one for
    // 'two' leaves out the help line.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace vorn::testing
