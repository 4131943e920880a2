// vorn standardize: where records come from and go to, and its errors.
#include <gtest/gtest.h>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// A small street-address standardizer: house number, direction, street
// name and type.
constexpr char kDictionary[] = "HN N 6 S\nPD C 2 S\nSN C 12 S\nST C 4 S\n";
// Each entry gives a word, its standard form and its class. AVENUE and AVE both come out as AVE in
// class T, so the patterns need to name just the class.
constexpr char kClasses[] = "STREET ST T\nST ST T\nAVENUE AVE T\nAVE AVE T\nNORTH N D\nN N D\n";
// The first pattern takes "22 north oak avenue", the second, without D, takes "1 MAIN ST" and
// leaves PD blank.
constexpr char kPatterns[] =
    "ADDR patterns\n"
    "^ | D | ? | T\n  COPY [1] {HN}\n  COPY_A [2] {PD}\n  COPY_S [3] {SN}\n  COPY_A [4] {ST}\n  EXIT\n"
    "^ | ? | T\n  COPY [1] {HN}\n  COPY_S [2] {SN}\n  COPY_A [3] {ST}\n  EXIT\n";
// One line ends in CR LF and the other in LF, and one is in lower case. The expected keys are in
// upper case, while the records keep their case and lose the carriage return.
constexpr char kInput[] = "1 MAIN ST\r\n22 north oak avenue\n";
// The widths follow kDictionary: 6 + 2 + 12 + 4 = 24 characters. HN, of type N, is
// right-justified; the C fields are filled from the left, and the unused PD stays as two blanks.
const std::string kKey1 = "     1  MAIN        ST  ";
const std::string kKey2 = "    22N OAK         AVE ";

class StandardizeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp returns at once and keeps the test body from running, so no file is written.
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    dir.write("ADDR.DCT", kDictionary);
    dir.write("ADDR.CLS", kClasses);
    dir.write("ADDR.PAT", kPatterns);
    dir.write("in.txt", kInput);
  }
  void spec(const std::string &extra) { dir.write("ADDR.STN", "STANDARDIZE ADDR\nRECORD 80\n" + extra); }

  TempDir dir;
};

TEST_F(StandardizeCommandTest, WritesKeyAndRecordPerLine) {
  spec("");
  VornRun run = runVorn(dir.path(), {"standardize", "ADDR.STN", "-i", "in.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kKey1 + "1 MAIN ST\n" + kKey2 + "22 north oak avenue\n");
}

// The library's notice of each pattern file it loads shows only with
// --verbose; its errors show either way.
TEST_F(StandardizeCommandTest, NoticesOnlyWhenVerbose) {
  spec("");
  VornRun run = runVorn(dir.path(), {"standardize", "ADDR.STN", "-i", "in.txt", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  run = runVorn(dir.path(), {"--verbose", "standardize", "ADDR.STN", "-i", "in.txt", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "Loading non-encrypted pattern file.\n");
  // An unknown action makes the pattern file fail to load. Without --verbose the error must still
  // name the file, and the loading notice must stay away.
  dir.write("ADDR.PAT", std::string(kPatterns) + "^ | T\n  FROBNICATE [1]\n");
  run = runVorn(dir.path(), {"standardize", "ADDR.STN", "-i", "in.txt", "-q"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find("Loading"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("ADDR.PAT"), std::string::npos) << run.err;
}

TEST_F(StandardizeCommandTest, KeysOnlyFromStandardInput) {
  // With INTERACTIVE and no -i the records come from standard input, and --keys leaves the record
  // text off each line.
  spec("INTERACTIVE\n");
  VornRun run = runVorn(dir.path(), {"standardize", "ADDR.STN", "--keys"}, kInput);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kKey1 + "\n" + kKey2 + "\n");
}

TEST_F(StandardizeCommandTest, SpecificationFilesAreTakenFromItsFolder) {
  spec("INFILE in.txt\nOUTFILE out.txt\n");
  // The command runs in a second, empty folder, so in.txt can be found only by way of the
  // specification's own folder.
  TempDir elsewhere;
  VornRun run = runVorn(elsewhere.path(), {"standardize", dir.file("ADDR.STN"), "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readFile(dir.file("out.txt")), kKey1 + "1 MAIN ST\n" + kKey2 + "22 north oak avenue\n");

  // A name given with -o is relative to the working folder instead, and it takes the place of
  // OUTFILE.
  run = runVorn(elsewhere.path(), {"standardize", dir.file("ADDR.STN"), "-o", "mine.txt", "--keys"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(elsewhere.file("mine.txt")), kKey1 + "\n" + kKey2 + "\n");
}

// INFILE and OUTFILE take the rest of their line, as the library reads them.
TEST_F(StandardizeCommandTest, FileNamesWithHyphensAndBlanks) {
  dir.write("my-names in.txt", kInput);
  // The parentheses and the text after the semicolon are not part of the name.
  spec("INFILE (my-names in.txt) ; the input\nOUTFILE out-file.txt\n");
  VornRun run = runVorn(dir.path(), {"standardize", "ADDR.STN", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(dir.file("out-file.txt")), kKey1 + "1 MAIN ST\n" + kKey2 + "22 north oak avenue\n");
}

TEST_F(StandardizeCommandTest, FailuresNameTheirFile) {
  struct Case {
    std::string spec;
    std::vector<std::string> arguments;
    std::string message;
  };
  // The first two cases make the same run and look for the library's message and the program's
  // own. On Linux /dev/full opens normally and fails on writing, so it reaches the write error,
  // while no/such/out.txt fails on opening.
  const Case cases[] = {
      {"RECORD 12a\n", {"-i", "in.txt"}, "*** LINE 3 *** Non-negative numeric operand expected"},
      {"RECORD 12a\n", {"-i", "in.txt"}, "vorn: ADDR.STN: the specification does not compile"},
      {"", {"-i", "missing.txt"}, "vorn: missing.txt: cannot open: No such file or directory"},
      {"", {"-i", "in.txt", "-o", "no/such/out.txt"}, "vorn: no/such/out.txt: cannot open for writing"},
      {"", {"-i", "in.txt", "-o", "/dev/full"}, "vorn: /dev/full: cannot write: No space left on device"},
  };
  for (const Case &c : cases) {
    spec(c.spec);
    std::vector<std::string> arguments = {"standardize", "ADDR.STN"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    VornRun run = runVorn(dir.path(), arguments);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // A specification that does not exist gives status 2, unlike the status 1 of the failures above.
  EXPECT_EQ(runVorn(dir.path(), {"standardize", "NONE.STN"}).status, 2);
}

}  // namespace
}  // namespace vorn::testing
