// vorn link: the lines it writes for links, records below the cutoff and
// records without candidates, its summary, and its errors; and the link
// example as a whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Runs the vorn command on small files and checks its output lines, its summary on standard error
// and its exit status. The fixture fills a temporary folder with a reference of three records, an
// input of four, the true pairs and a catalogue, and config() writes the link.conf that link()
// then runs. Tests that need other settings write link.conf again or put a changed copy beside it
// before they run the command. Two tests use the larger example instead, one from another folder
// and one with its quality measured.
const std::string kExample = VORN_SOURCE_DIR "/examples/link/";

// A record in the columns of the link example.
std::string person(const std::string &name, const std::string &birth, const std::string &street,
                   const std::string &city, const std::string &state, const std::string &zip) {
  char line[128];
  // The widths and the blanks between them take 105 characters, so a ZIP of five makes a record of
  // 110, the length that BlockKeysMustFitTheRecord expects in a message. The widths are minimums:
  // a longer name would push the later columns to the right.
  std::snprintf(line, sizeof line, "%-30s %-8s %-40s %-20s %-2s %s\n", name.c_str(), birth.c_str(), street.c_str(),
                city.c_str(), state.c_str(), zip.c_str());
  return line;
}

// The folder is made anew for each test, so a test may change or remove its files freely.
class LinkCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    dir.write("reference.txt", person("JOHN A SMITH", "19800131", "123 MAIN ST", "SPRINGFIELD", "IL", "62704") +
                                   person("MARY SMITH", "19820505", "123 MAIN ST", "SPRINGFIELD", "IL", "62704") +
                                   person("ROBERT JONES", "19700101", "9 OAK AVE", "DAYTON", "OH", "45402"));
    // Record 1 is reference 1 with the name turned round and the street spelled out, record 2 is
    // reference 3 under a short first name, record 3 has no partner, and record 4 repeats
    // reference 2.
    dir.write("input.txt", person("Smith, John", "19800131", "123 Main Street", "Springfield", "IL", "62704") +
                               person("BOB JONES", "19700101", "9 OAK AVENUE", "DAYTON", "OH", "45402") +
                               person("PETER PAN", "19990909", "1 NOWHERE LN", "NEVERLAND", "XX", "99999") +
                               person("MARY SMITH", "19820505", "123 MAIN ST", "SPRINGFIELD", "IL", "62704"));
    dir.write("truth.txt", "# input reference\n1 1\n2 3\n4 2\n");
    dir.write("link.xrf", "FILE work/link.vix\nINDEX 1 NAMEYEAR\nINDEX 2 ZIPHOUSE\nINDEX 3 BIRTH\nINDEX 4 NAMEZIP\n");
    config("");
  }
  void config(const std::string &extra) {
    std::string text = "spec = \"" + kExample + "link.stn\"\ndictionary = \"" + kExample + "link.dct\"\n" +
                       "rules = \"" + kExample + "link.rules\"\ncatalogue = \"link.xrf\"\n" +
                       "reference = \"reference.txt\"\ninput = \"input.txt\"\n" + extra;
    std::string blocks = readFile(kExample + "link.conf");
    dir.write("link.conf", text + blocks.substr(blocks.find("[[block]]")));
  }
  VornRun link(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"link", "link.conf"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runVorn(dir.path(), arguments);
  }
  // The columns of each output line but the weight.
  static std::string withoutWeights(const std::string &out) {
    std::istringstream lines(out);
    std::string line, shown;
    while (std::getline(lines, line)) {
      std::string input, reference, weight, status;
      // The weight is read only to be dropped. A line without a link must fill that column too, or
      // its status would be read as the weight and the status left empty.
      std::istringstream(line) >> input >> reference >> weight >> status;
      shown += input + " " + reference + " " + status + "\n";
    }
    return shown;
  }

  TempDir dir;
};

TEST_F(LinkCommandTest, OneLinePerInputRecordAndTheSummary) {
  VornRun run = link({"--truth", "truth.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutWeights(run.out), "1 1 link\n2 3 link\n3 - none\n4 2 link\n");
  EXPECT_NE(run.err.find("input records      4\nreference records  3\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("links found        3\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("true links         3 of 3 true pairs"), std::string::npos) << run.err;
  // All three links are true and all three true pairs are found, so both rates are 3 of 3.
  EXPECT_NE(run.err.find("precision          100.0%\nrecall             100.0%\n"), std::string::npos) << run.err;
}

// The index's journal is made at a flush, long after the index was opened
// from the configuration's folder: a run from another folder finds it too.
// The convert table of usaddr.pat is found beside it, not beside link.stn.
TEST_F(LinkCommandTest, RunsFromAnotherFolder) {
  // The two folders lie side by side as they do in the examples, so that paths from one to the
  // other still hold.
  ASSERT_EQ(mkdir(dir.file("link").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.file("standardize").c_str(), 0700), 0);
  for (const char *file : {"link.conf", "link.stn", "link.dct", "link.rules", "link.xrf", "reference.txt",
                           "input.txt", "truth.txt"})
    dir.write(std::string("link/") + file, readFile(kExample + file));
  for (const char *file : {"usname.pat", "usname.cls", "usname.dct", "usaddr.pat", "usaddr.cls", "usaddr.dct",
                           "ordinals.tbl"})
    dir.write(std::string("standardize/") + file, readFile(kExample + "../standardize/" + file));
  VornRun run = runVorn(dir.path(), {"link", "link/link.conf"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The count is exact, so a change to the example's rules or data can move it.
  EXPECT_NE(run.err.find("true links         695 of 700"), std::string::npos) << run.err;
}

// Either file may be standard input, the input read after the reference
// through the same stream; both at once cannot be.
TEST_F(LinkCommandTest, StandardInput) {
  std::string text = readFile(dir.file("link.conf"));
  std::string config = text;
  // The 11 is the length of "input.txt" with its quotes, as 15 is for "reference.txt". replace
  // changes config itself, so it is set from text again before the second case; otherwise both
  // files would be standard input there.
  dir.write("input.conf", config.replace(config.find("\"input.txt\""), 11, "\"-\""));
  VornRun run = runVorn(dir.path(), {"link", "input.conf"}, readFile(dir.file("input.txt")));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutWeights(run.out), "1 1 link\n2 3 link\n3 - none\n4 2 link\n");
  config = text;
  dir.write("reference.conf", config.replace(config.find("\"reference.txt\""), 15, "\"-\""));
  run = runVorn(dir.path(), {"link", "reference.conf"}, readFile(dir.file("reference.txt")));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(withoutWeights(run.out), "1 1 link\n2 3 link\n3 - none\n4 2 link\n");
  std::string both = readFile(dir.file("input.conf"));
  dir.write("both.conf", both.replace(both.find("\"reference.txt\""), 15, "\"-\""));
  run = runVorn(dir.path(), {"link", "both.conf"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("both.conf:5: the input and the reference cannot both be standard input ('-')"),
            std::string::npos)
      << run.err;
}

TEST_F(LinkCommandTest, TheConfigurationsCutoffAndCandidateLimit) {
  // The cutoff is set high enough that the pairs found come out as below. The limit shows in
  // record 4: with one candidate kept it is paired with reference 1, which has the same address,
  // instead of its true partner 2.
  config("cutoff = 32767\nmax_candidates = 1\noutput = \"out/links.txt\"\n");
  VornRun run = link();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The test makes no folder out, so the command has to create it.
  EXPECT_EQ(withoutWeights(readFile(dir.file("out/links.txt"))), "1 1 below\n2 3 below\n3 - none\n4 1 below\n");
  EXPECT_NE(run.err.find("links found        0\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 input records had more than 1 candidates"), std::string::npos) << run.err;
}

TEST_F(LinkCommandTest, AllGivesEveryCandidateAtTheCutoff) {
  config("cutoff = 0\n");
  VornRun run = link({"--all"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The first 9 characters are the first line with its line end; the lines after it are left open
  // because --all may add more for a record.
  EXPECT_EQ(withoutWeights(run.out).substr(0, 9), "1 1 link\n");
  EXPECT_NE(run.out.find("\n4\t2\t"), std::string::npos) << run.out;
}

TEST_F(LinkCommandTest, Errors) {
  // Neither these rules nor the configuration gives a cutoff, so the command has nothing to
  // measure a weight against.
  dir.write("rules.txt", "VAR BIRTH 261 8 Z\nMATCH CHAR BD BIRTH 0.9 0.01\n");
  std::string text = readFile(dir.file("link.conf"));
  dir.write("nocutoff.conf", text.replace(text.find(kExample + "link.rules"), (kExample + "link.rules").size(),
                                          "rules.txt"));
  VornRun run = runVorn(dir.path(), {"link", "nocutoff.conf"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("rules.txt: the rules have no CUTOFF"), std::string::npos) << run.err;

  std::remove(dir.file("input.txt").c_str());
  run = link();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("input.txt: cannot open"), std::string::npos) << run.err;
}

// A block key part that no record can fill is refused, at its line, before
// any index is touched.
TEST_F(LinkCommandTest, BlockKeysMustFitTheRecord) {
  std::string settings = readFile(dir.file("link.conf"));
  settings = settings.substr(0, settings.find("[[block]]"));
  struct Case {
    std::string part, message;
  } cases[] = {
      {"{QQ}", "link.conf:9: key part '{QQ}': the dictionary link has no field QQ; its fields are NP FN FS MN LN"},
      {"{BD}[1-9]", "link.conf:9: key part '{BD}[1-9]': the field BD has 8 characters"},
      {"100-120", "link.conf:9: key part '100-120': column 120 is past the end of the record, which has 110 characters"},
  };
  for (const Case &c : cases) {
    dir.write("link.conf", settings + "[[block]]\nindex = \"NAMEYEAR\"\nkey = [\"{LN}\", \"" + c.part + "\"]\n");
    VornRun run = link();
    EXPECT_EQ(run.status, 1) << c.part;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    struct stat status;
    // stat fails when the file does not exist. The cases share one folder, so an index made by one
    // would fail the later ones too.
    EXPECT_NE(stat(dir.file("work/link.vix").c_str(), &status), 0) << c.part;
  }
}

// The committed example, linked as the README runs it (but with the index
// and the output in the test's folder).
TEST(LinkExampleTest, LinksMostTruePairsAndFewFalseOnes) {
  if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
  TempDir dir;
  std::string text = readFile(kExample + "link.conf");
  for (const char *name : {"link.stn", "link.dct", "link.rules", "reference.txt", "input.txt", "truth.txt"}) {
    std::string quoted = std::string("\"") + name + "\"";
    // The name is sought with its quotes, so only a whole value is replaced, and the full path
    // lets the file be read where it lies. link.xrf is copied instead, as the index it names is to
    // be made in the test's folder.
    text.replace(text.find(quoted), quoted.size(), "\"" + kExample + name + "\"");
  }
  dir.write("link.conf", text);
  dir.write("link.xrf", readFile(kExample + "link.xrf"));
  VornRun run = runVorn(dir.path(), {"link", "link.conf"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(readFile(dir.file("work/links.txt")));
  long count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  // Without --all a record gives one line whatever its status, so this counts input records, not
  // links.
  EXPECT_EQ(count, 1000);
  double precision = 0, recall = 0;
  size_t at = run.err.find("precision");
  ASSERT_NE(at, std::string::npos) << run.err;
  // A blank in the format matches any white space, line ends included, so one call reads both
  // lines. Values that are not read stay 0 and fail the bounds below.
  std::sscanf(run.err.c_str() + at, "precision %lf%% recall %lf%%", &precision, &recall);
  EXPECT_GE(precision, 98.0) << run.err;
  EXPECT_GE(recall, 97.0) << run.err;

  // Each key asked apart finds, all together, what the link's query of all
  // keys found.
  VornRun blocks = runVorn(dir.path(), {"link", "link.conf", "--blocks", "-q"});
  ASSERT_EQ(blocks.status, 0) << blocks.err;
  long linkPairs = 0, blockPairs = 0;
  std::sscanf(run.err.c_str() + run.err.find("candidate pairs"), "candidate pairs %ld", &linkPairs);
  std::sscanf(blocks.out.c_str() + blocks.out.find("all keys\n"), "all keys candidate pairs %ld", &blockPairs);
  // Both counts start at 0 and would agree if neither were read, so the equality below means
  // something only with this check.
  EXPECT_GT(linkPairs, 0);
  EXPECT_EQ(blockPairs, linkPairs) << blocks.out;
  EXPECT_NE(blocks.out.find("held by no key   0\n"), std::string::npos) << blocks.out;
}

}  // namespace
}  // namespace vorn::testing
