// vorn link -j N: the same links file and summary for any number of
// workers, in dedupe mode, with one-to-one links, clusters, the candidates
// file and the sweep too; more workers than records, the first failure of
// a worker with its file and line, and max_block skipping a block of either
// file with its count.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

constexpr const char *kFirst[] = {"JAMES", "MARY", "ROBERT", "LINDA", "MICHAEL", "SUSAN", "DAVID", "KAREN", "ANNA"};
constexpr const char *kLast[] = {"SMITH", "JOHNSON", "GARCIA", "MILLER", "DAVIS", "LOPEZ", "WILSON", "TAYLOR",
                                 "MOORE", "CLARK", "LEWIS"};
constexpr const char *kStreets[] = {"MAIN ST", "OAK AVE", "HILL TERRACE APT 2", "1ST ST", "PARK BLVD"};

// Person p of a made-up population: the reference holds each once, the
// input every other one again (some with a slip) among new people.
std::string person(int p, bool slip) {
  std::string text = kFirst[p % 9];
  if (slip && p % 5 == 0) text.pop_back();
  text.append(",").append(kLast[(p / 9) % 11]).append(",").append(std::to_string(10 + p % 97));
  text.append(" ").append(kStreets[p % 5]).append(",");
  text.append(std::to_string(19400101 + (p % 40) * 10000 + (p % 12) * 100 + p % 28));
  return text.append(",").append(std::to_string(10000 + p % 37));
}

std::string referenceFile(int people) {
  std::string text = "cust,first,last,street,dob,zip\n";
  for (int p = 0; p < people; ++p) text.append("R").append(std::to_string(p)).append(",").append(person(p, false)).append("\n");
  return text;
}

std::string inputFile(int records) {
  std::string text = "id,first,last,street,dob,zip\n";
  for (int r = 0; r < records; ++r)
    text.append("I").append(std::to_string(r)).append(",").append(person(r % 2 == 0 ? r : 5000 + r, true)).append("\n");
  return text;
}

std::string columns(const std::string &table, const std::string &file, const std::string &id) {
  return "[" + table + "]\nfile = \"" + file + "\"\nid = \"" + id + "\"\n[" + table +
         ".columns]\nname = [\"first\", \"last\"]\naddress = \"street\"\nbirth = \"dob\"\nzip = \"zip\"\n";
}

constexpr const char *kRules =
    "[fields.birth]\nwidth = 8\n"
    "[[compare]]\nfield = \"name.FN\"\nmethod = \"UNCERT\"\nm = 0.85\nu = 0.02\nparam = 700\n"
    "[[compare]]\nfield = \"LN\"\nmethod = \"UNCERT\"\nm = 0.92\nu = 0.005\nparam = 700\n"
    "[[compare]]\nfield = \"birth\"\nmethod = \"CHAR\"\nm = 0.93\nu = 0.0005\n"
    "[[block]]\nname = \"NAMEYEAR\"\nkey = [\"name.LN\", \"birth[1-4]\"]\ntype = \"Z\"\nfuzzy = true\n"
    "[[block]]\nname = \"ZIP\"\nkey = [\"zip\"]\n";

std::string config(const std::string &extra = "") {
  return "cutoff = 1000\n" + extra + "[standardizers]\nname = \"usname\"\naddress = \"usaddr\"\n" +
         columns("input", "input.csv", "id") + columns("reference", "reference.csv", "cust") + kRules;
}

// Both files in one: the reference people and the input's records.
std::string dedupeConfig(const std::string &extra = "") {
  return "mode = \"dedupe\"\ncutoff = 1000\n" + extra + "[standardizers]\nname = \"usname\"\naddress = \"usaddr\"\n" +
         columns("records", "records.csv", "id") + kRules;
}

class ParallelLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    dir.write("reference.csv", referenceFile(700));
    dir.write("input.csv", inputFile(1100));
    dir.write("link.toml", config());
  }
  VornRun link(const std::string &jobs, std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"link", "link.toml", "-q", "-j", jobs});
    return runVorn(dir.path(), options);
  }
  // What a run wrote: its standard output and error, then the files named.
  std::vector<std::string> outputsOf(const VornRun &run, const std::vector<std::string> &files) {
    std::vector<std::string> outputs = {run.out, run.err};
    for (const std::string &file : files) outputs.push_back(readFile(dir.file(file)));
    return outputs;
  }
  // Runs with -j 1, 2, 3 and 7 give the same outputs and files.
  void expectTheSameForAnyWorkers(const std::vector<std::string> &options, const std::vector<std::string> &files) {
    VornRun alone = link("1", options);
    ASSERT_EQ(alone.status, 0) << alone.err;
    std::vector<std::string> expected = outputsOf(alone, files);
    for (const char *jobs : {"2", "3", "7"}) {
      VornRun shared = link(jobs, options);
      ASSERT_EQ(shared.status, 0) << jobs << ": " << shared.err;
      std::vector<std::string> outputs = outputsOf(shared, files);
      for (size_t o = 0; o < outputs.size(); ++o)
        EXPECT_TRUE(outputs[o] == expected[o]) << jobs << " workers: " << (o < 2 ? "output" : files[o - 2]);
    }
  }
  TempDir dir;
};

TEST_F(ParallelLinkTest, AnyNumberOfWorkersGivesTheSameLinksAndSummary) {
  for (std::vector<std::string> options : {std::vector<std::string>{}, {"--all", "--explain"}}) {
    VornRun alone = link("1", options);
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_NE(alone.err.find("input records      1100\n"), std::string::npos) << alone.err;
    EXPECT_NE(alone.err.find("key NAMEYEAR"), std::string::npos) << alone.err;
    for (const char *jobs : {"2", "3", "7"}) {
      VornRun shared = link(jobs, options);
      ASSERT_EQ(shared.status, 0) << jobs << ": " << shared.err;
      EXPECT_EQ(shared.out, alone.out) << jobs << " workers";
      EXPECT_EQ(shared.err, alone.err) << jobs << " workers";
    }
  }
}

TEST_F(ParallelLinkTest, OneToOneClustersCandidatesAndTheSweepAreTheSameForAnyWorkers) {
  std::string truth = "input_id,reference_id\n";
  for (int r = 0; r < 700; r += 2) truth.append("I").append(std::to_string(r)).append(",R").append(std::to_string(r)).append("\n");
  dir.write("truth.csv", truth);
  dir.write("link.toml", config("one_to_one = true\nclusters = \"clusters.csv\"\ntruth = \"truth.csv\"\n"));
  expectTheSameForAnyWorkers({"--candidates", "candidates.csv", "--sweep", "--explain"}, {"candidates.csv", "clusters.csv"});
}

TEST_F(ParallelLinkTest, DedupePairsCandidatesAndClustersAreTheSameForAnyWorkers) {
  std::string records = referenceFile(700);
  records.replace(0, records.find('\n'), "id,first,last,street,dob,zip");
  std::string input = inputFile(1100);
  dir.write("records.csv", records + input.substr(input.find('\n') + 1));
  dir.write("link.toml", dedupeConfig("clusters = \"clusters.csv\"\n"));
  expectTheSameForAnyWorkers({"--candidates", "candidates.csv"}, {"candidates.csv", "clusters.csv"});
  VornRun run = link("3");
  EXPECT_NE(run.err.find("records            1800\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("key NAMEYEAR"), std::string::npos) << run.err;
}

TEST_F(ParallelLinkTest, MoreWorkersThanRecords) {
  dir.write("input.csv", inputFile(3));
  VornRun alone = link("1");
  VornRun shared = link("9");
  ASSERT_EQ(shared.status, 0) << shared.err;
  EXPECT_EQ(shared.out, alone.out);
  EXPECT_EQ(shared.err, alone.err);
  EXPECT_NE(shared.out.find("\nI2,"), std::string::npos) << shared.out;
}

// A duplicate id on line 702: the worker of that block and every later
// one fail; the first failure is told, and no links file is left.
TEST_F(ParallelLinkTest, AFailureInTheMiddleIsReportedWithItsLine) {
  std::string input = inputFile(1100);
  size_t line702 = 0;
  for (int line = 1; line < 702; ++line) line702 = input.find('\n', line702) + 1;
  input.replace(line702, input.find(',', line702) - line702, "I5");
  dir.write("input.csv", input);
  for (const char *jobs : {"1", "3"}) {
    VornRun run = link(jobs, {"-o", "links.csv"});
    EXPECT_NE(run.status, 0) << jobs;
    EXPECT_NE(run.err.find("input.csv:702: the id \"I5\" is also the id of the record on line 7"), std::string::npos)
        << jobs << ": " << run.err;
    struct stat status;
    EXPECT_NE(stat(dir.file("links.csv").c_str(), &status), 0) << jobs;
  }
}

// Five reference people share a ZIP code that max_block = 3 refuses; the
// input records of that ZIP find no candidate through it.
TEST_F(ParallelLinkTest, MaxBlockSkipsALargeBlockAndCountsIt) {
  std::string reference = "cust,first,last,street,dob,zip\n";
  for (int p = 0; p < 5; ++p) {
    std::string number = std::to_string(p);
    reference.append("Z").append(number).append(",").append(kFirst[p]).append(",ZZYZX").append(1, static_cast<char>('A' + p));
    reference.append(",1 MAIN ST,1950010").append(std::to_string(p + 1)).append(",55555\n");
  }
  reference += "Y0,JOHN,YODER,2 OAK AVE,19600101,44444\n";
  dir.write("reference.csv", reference);
  dir.write("input.csv", "id,first,last,street,dob,zip\nA,MARY,NOBODY,1 MAIN ST,20000101,55555\n"
                         "B,JOHN,NOBODY,2 OAK AVE,20000101,44444\n");
  dir.write("link.toml", config("max_block = 3\n"));
  for (const char *jobs : {"1", "2"}) {
    VornRun run = link(jobs, {"--all"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nA,,,,none,false\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nB,Y0,"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("key ZIP            1 candidate pairs; skipped for 1 records, whose block had more than 3 "
                           "records (max_block)"),
              std::string::npos)
        << run.err;
  }
}

// Four input records share a ZIP code (and their name and year) with one
// reference person: the blocks hold more input records than max_block, and
// are skipped for them in the link and in the figures of the keys.
TEST_F(ParallelLinkTest, MaxBlockSkipsABlockLargeOnTheInputSide) {
  dir.write("reference.csv", "cust,first,last,street,dob,zip\nY0,JOHN,YODER,2 OAK AVE,19600101,55555\n"
                             "Y1,ANNA,YOUNG,3 OAK AVE,19700101,44444\n");
  std::string input = "id,first,last,street,dob,zip\n";
  for (int r = 0; r < 4; ++r) input.append("A").append(std::to_string(r)).append(",JOHN,YODER,2 OAK AVE,20000101,55555\n");
  dir.write("input.csv", input + "B,ANNA,YOUNG,3 OAK AVE,20000101,44444\n");
  dir.write("link.toml", config("max_block = 3\n"));
  for (const char *jobs : {"1", "2"}) {
    VornRun run = link(jobs, {"--all"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nA3,,,,none,false\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nB,Y1,"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("key ZIP            1 candidate pairs; skipped for 4 records"), std::string::npos) << run.err;
    VornRun blocks = link(jobs, {"--blocks"});
    ASSERT_EQ(blocks.status, 0) << blocks.err;
    size_t zip = blocks.out.find("blocking key ZIP\n");
    ASSERT_NE(zip, std::string::npos) << blocks.out;
    EXPECT_NE(blocks.out.find("  records skipped  4 (their block is larger than max_block)", zip), std::string::npos)
        << blocks.out;
  }
}

// In a dedupe run a block is the records that share the value: four
// records whose only shared key is their ZIP code are paired under
// max_block = 4, not under 3; the two records of another ZIP are paired
// under both.
TEST_F(ParallelLinkTest, MaxBlockSkipsALargeBlockOfADedupeRun) {
  std::string records = "id,first,last,street,dob,zip\n";
  for (int r = 0; r < 4; ++r) {
    records.append("A").append(std::to_string(r)).append(",").append(kFirst[r]).append(",").append(kLast[r]);
    records.append(",1 MAIN ST,19").append(std::to_string(50 + 10 * r)).append("0101,55555\n");
  }
  dir.write("records.csv", records + "B0,ANNA,YOUNG,3 OAK AVE,19700101,44444\nB1,ANNA,YOUNG,3 OAK AVE,19700101,44444\n");
  struct Case {
    const char *maxBlock;
    size_t candidateRows;
    const char *zipCount;
  };
  for (const Case &test : {Case{"3", 2, "key ZIP            1 candidate pairs; skipped for 4 records"},
                           Case{"4", 8, "key ZIP            7 candidate pairs\n"}}) {
    dir.write("link.toml", dedupeConfig("max_block = " + std::string(test.maxBlock) + "\n"));
    for (const char *jobs : {"1", "2"}) {
      VornRun run = link(jobs, {"--candidates", "candidates.csv"});
      ASSERT_EQ(run.status, 0) << run.err;
      std::string candidates = readFile(dir.file("candidates.csv"));
      EXPECT_EQ(static_cast<size_t>(std::count(candidates.begin(), candidates.end(), '\n')), test.candidateRows)
          << test.maxBlock << ": " << candidates;
      EXPECT_NE(run.err.find(test.zipCount), std::string::npos) << test.maxBlock << ": " << run.err;
    }
  }
}

}  // namespace
}  // namespace vorn::testing
