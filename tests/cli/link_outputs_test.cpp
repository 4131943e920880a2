// What vorn link writes beyond the links by column names: one-to-one links,
// the clusters of both files, every scored candidate, the figures of the
// blocking keys; and the neutral weight of missing values.
#include <gtest/gtest.h>

#include <algorithm>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Three input records and two reference records of one John Smith: every
// pair weighs the same, so that the ids decide. Mary Jones shares only the
// ZIP code with them.
constexpr char kInput[] =
    "id,first,last,dob,zip\n"
    "a2,John,Smith,19700101,10001\n"
    "a1,John,Smith,19700101,10001\n"
    "a0,John,Smith,19700101,10001\n";
// r1 and r2 are equal to the input records in every compared column, while r3 agrees with them in
// the ZIP code alone.
constexpr char kReference[] =
    "id,first,last,dob,zip\n"
    "r1,John,Smith,19700101,10001\n"
    "r2,John,Smith,19700101,10001\n"
    "r3,Mary,Jones,19900101,10001\n";

// Both files use the same column names, so config() puts this one text under both column tables.
constexpr char kColumns[] = "name = [\"first\", \"last\"]\nbirth = \"dob\"\nzip = \"zip\"\n";
// The figures give the weight of full agreement, as hundredths of log2(m/u) cut to whole numbers:
// 540 for FN, 752 for LN, 1086 for birth and 978 for zip. They add up to the 3356 that the tests
// expect. Changing an m or u here changes those rows.
constexpr char kComparisons[] =
    "[[compare]]\nfield = \"name.FN\"\nmethod = \"UNCERT\"\nm = 0.85\nu = 0.02\nparam = 700\n"
    "[[compare]]\nfield = \"LN\"\nmethod = \"UNCERT\"\nm = 0.92\nu = 0.005\nparam = 700\n"
    "[[compare]]\nfield = \"birth\"\nmethod = \"CHAR\"\nm = 0.93\nu = 0.0005\n"
    "[[compare]]\nfield = \"zip\"\nmethod = \"CHAR\"\nm = 0.88\nu = 0.001\n"
    "[[block]]\nname = \"NAMEYEAR\"\nkey = [\"name.LN\", \"birth[1-4]\"]\n"
    "[[block]]\nname = \"ZIP\"\nkey = [\"zip\"]\n";

// The head must hold top-level settings only, because in TOML a key after a table header belongs
// to that table. It therefore stands before [standardizers], together with the cutoff.
std::string config(const std::string &head) {
  return head + "cutoff = 1500\n[standardizers]\nname = \"usname\"\n" +
         "[input]\nfile = \"input.csv\"\nid = \"id\"\n[input.columns]\n" + kColumns +
         "[reference]\nfile = \"reference.csv\"\nid = \"id\"\n[reference.columns]\n" + kColumns + kComparisons;
}

class LinkOutputsTest : public ::testing::Test {
 protected:
  // A skip here returns before the files are written, and the test body does not run.
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    dir.write("input.csv", kInput);
    dir.write("reference.csv", kReference);
  }
  // Puts the command and the configuration's name before the test's own options. The bare name
  // link.toml works because the program runs inside the temporary folder. A second call replaces
  // the configuration of the first.
  VornRun link(const std::string &text, std::vector<std::string> options = {}) {
    dir.write("link.toml", text);
    options.insert(options.begin(), {"link", "link.toml", "-q"});
    return runVorn(dir.path(), options);
  }
  TempDir dir;
};

TEST_F(LinkOutputsTest, OneToOneTakesEqualWeightsByIdAndClustersBothFiles) {
  VornRun run = link(config("one_to_one = true\nclusters = \"clusters.csv\"\n"));
  ASSERT_EQ(run.status, 0) << run.err;
  // Rows keep the order of the input file, but equal weights are settled by id: a0 gets r1, a1
  // gets r2, and a2, though first in the file, finds both gone. Its row still shows r1, with the
  // status taken.
  EXPECT_EQ(run.out,
            "input_id,reference_id,weight,probability,status,tie\n"
            "a2,r1,3356,,taken,true\n"
            "a1,r2,3356,,link,true\n"
            "a0,r1,3356,,link,true\n");
  // Only links join records, so the taken row leaves a2 in a cluster of its own. A cluster is
  // named by the smallest id in it: a0 for the pair a0 and r1.
  EXPECT_EQ(readFile(dir.file("clusters.csv")),
            "file,id,cluster,size\n"
            "input,a2,a2,1\ninput,a1,a1,2\ninput,a0,a0,2\n"
            "reference,r1,a0,2\nreference,r2,a1,2\nreference,r3,r3,1\n");
  // The taken row is not counted as a link.
  EXPECT_NE(run.err.find("links found        2\n"), std::string::npos) << run.err;
}

// Without one_to_one each input record links to both r1 and r2, and these shared partners pull all
// five records into one cluster. It is named a0 although a2 comes first in the file. No link
// reaches r3, whose pairs stay below the cutoff.
TEST_F(LinkOutputsTest, ClustersJoinEveryLinkWritten) {
  VornRun run = link(config("clusters = \"clusters.csv\"\n"), {"--all"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(dir.file("clusters.csv")),
            "file,id,cluster,size\n"
            "input,a2,a0,5\ninput,a1,a0,5\ninput,a0,a0,5\n"
            "reference,r1,a0,5\nreference,r2,a0,5\nreference,r3,r3,1\n");
  EXPECT_NE(run.err.find("largest cluster    5\n"), std::string::npos) << run.err;
}

TEST_F(LinkOutputsTest, CandidatesHoldEveryScoredPairNegativeWeightsToo) {
  VornRun run = link(config(""), {"--candidates", "candidates.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string candidates = readFile(dir.file("candidates.csv"));
  EXPECT_EQ(candidates.substr(0, candidates.find('\n')), "input_id,reference_id,weight");
  // The pair of a1 and r3 agrees in the ZIP code only: about 978 - 270 - 363 - 383, which is just
  // below zero. Such a pair must be written too.
  for (const char *row : {"\na2,r1,3356\n", "\na2,r2,3356\n", "\na0,r2,3356\n", "\na1,r3,-"})
    EXPECT_NE(candidates.find(row), std::string::npos) << row << "\n" << candidates;
  // One header and nine pairs. The ZIP key brings all nine and NAMEYEAR brings six of them again,
  // so a pair found by two keys is written once.
  EXPECT_EQ(std::count(candidates.begin(), candidates.end(), '\n'), 1 + 3 * 3);
}

// NAMEYEAR gives 3 x 2 pairs for SMITH and 0 x 1 for JONES, six in all; ZIP gives 3 x 3. Only ZIP
// holds the three pairs with r3, among them the true pair a0 and r3, so NAMEYEAR finds two true
// pairs of three. The total is 9 and not 15, since shared pairs count once.
TEST_F(LinkOutputsTest, BlockFiguresOfBothFilesAsCountedByHand) {
  dir.write("truth.csv", "input,reference\na1,r1\na2,r2\na0,r3\n");
  VornRun run = link(config("truth = \"truth.csv\"\n"), {"--blocks"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char *expected : {
           "input records      3\nreference records  3\n",
           // SMITH 1970: all three inputs, r1 and r2; JONES 1990: r3.
           "blocking key NAMEYEAR\n  values           input 1, reference 2\n  candidate pairs  6\n"
           "  only this key    0\n  true pairs       2\n",
           "                   6      3      2          SMITH\\1970\n                   0      0      1          JONES\\1990\n",
           // 10001: everyone.
           "blocking key ZIP\n  values           input 1, reference 1\n  candidate pairs  9\n  only this key    3\n"
           "  true pairs       3\n",
           "all keys\n  candidate pairs  9\n  true pairs       3 of 3 (100.0%, truth.csv)\n  held by no key   0\n",
       })
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
}

// The link example's comparisons, over both standardizers.
constexpr char kExampleComparisons[] =
    "[[compare]]\nfield = \"name.FN\"\nmethod = \"UNCERT\"\nm = 0.85\nu = 0.02\nparam = 700\n"
    "[[compare]]\nfield = \"name.FS\"\nmethod = \"CHAR\"\nm = 0.90\nu = 0.02\n"
    "[[compare]]\nfield = \"name.MN\"\nmethod = \"PREFIX\"\nm = 0.80\nu = 0.10\n"
    "[[compare]]\nfield = \"name.LN\"\nmethod = \"UNCERT\"\nm = 0.92\nu = 0.005\nparam = 700\n"
    "[[compare]]\nfield = \"address.HN\"\nmethod = \"CHAR\"\nm = 0.85\nu = 0.01\n"
    "[[compare]]\nfield = \"address.SN\"\nmethod = \"UNCERT\"\nm = 0.85\nu = 0.01\nparam = 700\n"
    "[[compare]]\nfield = \"address.UV\"\nmethod = \"CHAR\"\nm = 0.70\nu = 0.05\n"
    "[[compare]]\nfield = \"birth\"\nmethod = \"UNCERT\"\nm = 0.93\nu = 0.0005\nparam = 750\n"
    "[[compare]]\nfield = \"zip\"\nmethod = \"UNCERT\"\nm = 0.88\nu = 0.001\nparam = 750\n";

// Under the old middle weight a candidate without a single value reached
// the example's cutoff against a record that holds only a house number and
// a ZIP code; a value that either record lacks now weighs nothing.
TEST_F(LinkOutputsTest, MissingValuesAreNeutralUnlessHalfIsAsked) {
  // These replace the files of SetUp. The two records share only the area, which is the blocking
  // key but is not compared, so they become a candidate pair although each comparison lacks a
  // value on at least one side.
  dir.write("input.csv", "id,name,street,dob,zip,area\nhz,,12,,45006,A1\n");
  dir.write("reference.csv", "id,name,street,dob,zip,area\nblank,,,,,A1\n");
  std::string columns = "name = \"name\"\naddress = \"street\"\nbirth = \"dob\"\nzip = \"zip\"\narea = \"area\"\n";
  std::string body = std::string("[standardizers]\nname = \"usname\"\naddress = \"usaddr\"\n") +
                     "[input]\nfile = \"input.csv\"\nid = \"id\"\n[input.columns]\n" + columns +
                     "[reference]\nfile = \"reference.csv\"\nid = \"id\"\n[reference.columns]\n" + columns +
                     kExampleComparisons + "[[block]]\nkey = [\"area\"]\n";
  // Both runs use the same files and cutoff, so the missing setting alone explains the different
  // results. It goes before the body, which opens with a table.
  VornRun neutral = link("cutoff = 1500\n" + body);
  VornRun half = link("cutoff = 1500\nmissing = \"half\"\n" + body);
  ASSERT_EQ(neutral.status, 0) << neutral.err;
  ASSERT_EQ(half.status, 0) << half.err;
  // Nine comparisons of weight 0 add up to 0, below the cutoff of 1500.
  EXPECT_NE(neutral.out.find("\nhz,blank,0,,below,false\n"), std::string::npos) << neutral.out;
  // With half weights the same nine comparisons add up past 1500, and the pair becomes a link.
  EXPECT_NE(half.out.find(",link,false\n"), std::string::npos) << half.out;
}

}  // namespace
}  // namespace vorn::testing
