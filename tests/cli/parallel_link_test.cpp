// vorn link -j N: the same links file and summary for any number of
// workers, more workers than records, the first failure of a worker with
// its file and line, and max_block skipping a block with its count.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Checks that the number of workers changes nothing in what vorn link writes. The name and street
// tables feed person(), which builds a record from its number alone, so both files come out the
// same in each run and need no stored data. SetUp writes 700 reference and 1100 input records, and
// the link helper runs the program with a given -j. A run with one worker serves as the measure
// for the runs with more.
constexpr const char *kFirst[] = {"JAMES", "MARY", "ROBERT", "LINDA", "MICHAEL", "SUSAN", "DAVID", "KAREN", "ANNA"};
constexpr const char *kLast[] = {"SMITH", "JOHNSON", "GARCIA", "MILLER", "DAVIS", "LOPEZ", "WILSON", "TAYLOR",
                                 "MOORE", "CLARK", "LEWIS"};
constexpr const char *kStreets[] = {"MAIN ST", "OAK AVE", "HILL TERRACE APT 2", "1ST ST", "PARK BLVD"};

// Person p of a made-up population: the reference holds each once, the
// input every other one again (some with a slip) among new people.
std::string person(int p, bool slip) {
  // The remainders run at different lengths, so people share single values without being equal.
  // The last name moves on after nine people, and full names repeat after 99.
  std::string text = kFirst[p % 9];
  // The slip drops the last letter of the first name, so person 10 is MAR instead of MARY.
  if (slip && p % 5 == 0) text.pop_back();
  text.append(",").append(kLast[(p / 9) % 11]).append(",").append(std::to_string(10 + p % 97));
  text.append(" ").append(kStreets[p % 5]).append(",");
  // Years run from 1940 to 1979, months from 1 to 12 and days from 1 to 28, so the date exists in
  // every month. Person 45 gives 19400101 + 50000 + 900 + 17 = 19451018.
  text.append(std::to_string(19400101 + (p % 40) * 10000 + (p % 12) * 100 + p % 28));
  return text.append(",").append(std::to_string(10000 + p % 37));
}

std::string referenceFile(int people) {
  std::string text = "cust,first,last,street,dob,zip\n";
  for (int p = 0; p < people; ++p) text.append("R").append(std::to_string(p)).append(",").append(person(p, false)).append("\n");
  return text;
}

// Even records repeat the person of the same number, and odd ones take numbers from 5001 up. With
// 700 reference people the even records up to 698 have a partner; the later ones have none.
std::string inputFile(int records) {
  std::string text = "id,first,last,street,dob,zip\n";
  for (int r = 0; r < records; ++r)
    text.append("I").append(std::to_string(r)).append(",").append(person(r % 2 == 0 ? r : 5000 + r, true)).append("\n");
  return text;
}

// The extra text must be top-level settings, since it stands before the first table. The id column
// is called cust in the reference and id in the input, so each file needs its own name for it.
std::string config(const std::string &extra = "") {
  return "cutoff = 1000\n" + extra +
         "[standardizers]\nname = \"usname\"\naddress = \"usaddr\"\n"
         "[input]\nfile = \"input.csv\"\nid = \"id\"\n"
         "[input.columns]\nname = [\"first\", \"last\"]\naddress = \"street\"\nbirth = \"dob\"\nzip = \"zip\"\n"
         "[reference]\nfile = \"reference.csv\"\nid = \"cust\"\n"
         "[reference.columns]\nname = [\"first\", \"last\"]\naddress = \"street\"\nbirth = \"dob\"\nzip = \"zip\"\n"
         "[fields.birth]\nwidth = 8\n"
         "[[compare]]\nfield = \"name.FN\"\nmethod = \"UNCERT\"\nm = 0.85\nu = 0.02\nparam = 700\n"
         "[[compare]]\nfield = \"LN\"\nmethod = \"UNCERT\"\nm = 0.92\nu = 0.005\nparam = 700\n"
         "[[compare]]\nfield = \"birth\"\nmethod = \"CHAR\"\nm = 0.93\nu = 0.0005\n"
         "[[block]]\nname = \"NAMEYEAR\"\nkey = [\"name.LN\", \"birth[1-4]\"]\ntype = \"Z\"\nfuzzy = true\n"
         "[[block]]\nname = \"ZIP\"\nkey = [\"zip\"]\n";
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
  TempDir dir;
};

TEST_F(ParallelLinkTest, AnyNumberOfWorkersGivesTheSameLinksAndSummary) {
  // The second set of options asks for much more output per record, which must also come out in
  // the same order.
  for (std::vector<std::string> options : {std::vector<std::string>{}, {"--all", "--explain"}}) {
    VornRun alone = link("1", options);
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_NE(alone.err.find("input records      1100\n"), std::string::npos) << alone.err;
    EXPECT_NE(alone.err.find("key NAMEYEAR"), std::string::npos) << alone.err;
    // 1100 divides evenly by 2 but not by 3 or 7, so uneven shares are covered too.
    for (const char *jobs : {"2", "3", "7"}) {
      VornRun shared = link(jobs, options);
      ASSERT_EQ(shared.status, 0) << jobs << ": " << shared.err;
      EXPECT_EQ(shared.out, alone.out) << jobs << " workers";
      // The summary goes to standard error. Comparing it whole means that counts from several
      // workers must add up to those of one.
      EXPECT_EQ(shared.err, alone.err) << jobs << " workers";
    }
  }
}

TEST_F(ParallelLinkTest, MoreWorkersThanRecords) {
  dir.write("input.csv", inputFile(3));
  VornRun alone = link("1");
  VornRun shared = link("9");
  ASSERT_EQ(shared.status, 0) << shared.err;
  EXPECT_EQ(shared.out, alone.out);
  EXPECT_EQ(shared.err, alone.err);
  // I2 is the last of the three records. Finding it shows that the equal outputs are not merely
  // both empty or cut short.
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
    // The stat call must fail, because a links file after an error could pass for a complete
    // result.
    EXPECT_NE(stat(dir.file("links.csv").c_str(), &status), 0) << jobs;
  }
}

// Five reference people share a ZIP code that max_block = 3 refuses; the
// input records of that ZIP find no candidate through it.
TEST_F(ParallelLinkTest, MaxBlockSkipsALargeBlockAndCountsIt) {
  std::string reference = "cust,first,last,street,dob,zip\n";
  for (int p = 0; p < 5; ++p) {
    std::string number = std::to_string(p);
    // Appending a count and a character adds one letter, which makes the last names ZZYZXA to
    // ZZYZXE. The names and birth years match neither input record, so the ZIP code is the only
    // way to these people.
    reference.append("Z").append(number).append(",").append(kFirst[p]).append(",ZZYZX").append(1, static_cast<char>('A' + p));
    reference.append(",1 MAIN ST,1950010").append(std::to_string(p + 1)).append(",55555\n");
  }
  reference += "Y0,JOHN,YODER,2 OAK AVE,19600101,44444\n";
  dir.write("reference.csv", reference);
  // A falls into the ZIP block of five, which is over the limit of 3. B falls into a block of one
  // and still finds Y0, which shows that only the large block is skipped.
  dir.write("input.csv", "id,first,last,street,dob,zip\nA,MARY,NOBODY,1 MAIN ST,20000101,55555\n"
                         "B,JOHN,NOBODY,2 OAK AVE,20000101,44444\n");
  dir.write("link.toml", config("max_block = 3\n"));
  for (const char *jobs : {"1", "2"}) {
    VornRun run = link(jobs, {"--all"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nA,,,,none,false\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nB,Y0,"), std::string::npos) << run.out;
    // The one pair is B with Y0, and the one skipped record is A. The count is of input records,
    // not of the five reference records in the block.
    EXPECT_NE(run.err.find("key ZIP            1 candidate pairs; skipped for 1 records, whose block had more than 3 "
                           "records (max_block)"),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace vorn::testing
