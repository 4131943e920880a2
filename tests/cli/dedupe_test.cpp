// vorn link in dedupe mode: each unordered pair scored once, the clusters
// of the links, the truth by pairs and by labels, every scored pair in the
// candidates file, and the figures of the blocking keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// 10, 9 and 100 are one John Smith (10-9 agree but for the ZIP code, 9-100
// but for the date of birth, 10-100 share no key); 20 and 3 are one Mary
// Jones, who shares both keys with herself and only the ZIP code with 10.
constexpr char kRecords[] =
    "id,first,last,dob,zip\n"
    "10,John,Smith,19700101,10001\n"
    "9,John,Smith,19700101,10002\n"
    "100,John,Smith,19800505,10002\n"
    "20,Mary,Jones,19900101,10001\n"
    "3,Mary,Jones,19900101,10001\n";

constexpr char kHead[] = "mode = \"dedupe\"\nclusters = \"clusters.csv\"\ncutoff = 1500\n";
// Weights come out in hundredths of a base-2 logarithm, cut to whole numbers: log2(m / u) where a
// field agrees, log2((1 - m) / (1 - u)) where it does not. Agreement gives 540 for FN, 752 for LN,
// 1086 for birth and 978 for zip, while a different birth costs 383 and a different zip 305.
constexpr char kBody[] =
    "[standardizers]\nname = \"usname\"\n"
    "[records]\nfile = \"records.csv\"\nid = \"id\"\n"
    "[records.columns]\nname = [\"first\", \"last\"]\nbirth = \"dob\"\nzip = \"zip\"\n"
    "[[compare]]\nfield = \"name.FN\"\nmethod = \"UNCERT\"\nm = 0.85\nu = 0.02\nparam = 700\n"
    "[[compare]]\nfield = \"LN\"\nmethod = \"UNCERT\"\nm = 0.92\nu = 0.005\nparam = 700\n"
    "[[compare]]\nfield = \"birth\"\nmethod = \"CHAR\"\nm = 0.93\nu = 0.0005\n"
    "[[compare]]\nfield = \"zip\"\nmethod = \"CHAR\"\nm = 0.88\nu = 0.001\n"
    "[[block]]\nname = \"NAMEYEAR\"\nkey = [\"name.LN\", \"birth[1-4]\"]\n"
    "[[block]]\nname = \"ZIP\"\nkey = [\"zip\"]\n";

// A line break at the end of the text gives no empty last line, so the size is the header plus the
// number of rows.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// A dedupe configuration of records.csv by a name (which the standardizer
// needs) and pass-through fields, with cutoff 0, one field compared and
// blocks.
std::string fieldsConfig(const std::string &settings, const std::vector<std::string> &fields,
                         const std::string &compared, const std::string &blocks) {
  // settings must come before the first table: in TOML a key after a table's header belongs to
  // that table.
  std::string text = "mode = \"dedupe\"\ncutoff = 0\n" + settings + "[standardizers]\nname = \"usname\"\n" +
                     "[records]\nfile = \"records.csv\"\nid = \"id\"\n[records.columns]\nname = \"name\"\n";
  // Each field has the name of its column, so blocks and compared can use the column names of the
  // records file.
  for (const std::string &field : fields) text += field + " = \"" + field + "\"\n";
  return text + "[[compare]]\nfield = \"" + compared + "\"\nmethod = \"CHAR\"\nm = 0.9\nu = 0.1\n" + blocks;
}

class DedupeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    dir.write("records.csv", kRecords);
  }
  // head comes before kBody because its settings belong to no table. The records are read from the
  // folder as they are at the call, so a test may replace records.csv first.
  VornRun dedupe(const std::string &head, std::vector<std::string> options = {}) {
    dir.write("dedupe.toml", head + kBody);
    options.insert(options.begin(), {"link", "dedupe.toml", "-q"});
    return runVorn(dir.path(), options);
  }
  TempDir dir;
};

TEST_F(DedupeTest, EachPairOnceAndAChainMakesOneClusterNamedByItsSmallestId) {
  VornRun run = dedupe(kHead, {"--candidates", "candidates.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // 20 and 3 agree in everything: 540 + 752 + 1086 + 978 = 3356. 10 and 9 differ in the ZIP code,
  // 540 + 752 + 1086 - 305 = 2073, and 9 and 100 in the birth date, 540 + 752 - 383 + 978 = 1887.
  EXPECT_EQ(run.out, "id_1,id_2,weight,status\n10,9,2073,link\n9,100,1887,link\n20,3,3356,link\n");
  // 10 and 100 are joined through 9, without a link of their own. The name 9 shows that ids are
  // compared as numbers: by bytes, 10 would come first. The rows keep the order of the records
  // file.
  EXPECT_EQ(readFile(dir.file("clusters.csv")), "id,cluster,size\n10,9,3\n9,9,3\n100,9,3\n20,3,2\n3,3,2\n");
  std::vector<std::string> candidates = linesOf(readFile(dir.file("candidates.csv")));
  // The header and five pairs: the three links, and 10 with 20 and with 3, which lie below the
  // cutoff.
  ASSERT_EQ(candidates.size(), 6u);
  std::set<std::set<std::string>> pairs;
  for (size_t row = 1; row < candidates.size(); ++row) {
    std::istringstream fields(candidates[row]);
    std::string first, second;
    std::getline(fields, first, ',');
    std::getline(fields, second, ',');
    EXPECT_NE(first, second) << candidates[row];
    // The inner set has no order, so 20,3 and 3,20 count as the same pair and the second insert
    // would fail.
    EXPECT_TRUE(pairs.insert({first, second}).second) << "twice: " << candidates[row];
  }
  // NAMEYEAR and ZIP both find this pair, so it is the one that would come twice if each key
  // scored its own finds.
  EXPECT_EQ(pairs.count({"20", "3"}), 1u) << "the pair of both keys";
  EXPECT_NE(run.err.find("records            5\ncandidate pairs    5\nlinks found        3\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("largest cluster    3\n"), std::string::npos) << run.err;
}

// A kept index is not left out silently: one not built yet is an error.
TEST_F(DedupeTest, AKeptIndexNotBuiltIsRefused) {
  // The index setting goes ahead of kHead, still outside any table.
  VornRun run = dedupe(std::string("index = \"kept\"\n") + kHead);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("no kept index is there yet; build it"), std::string::npos) << run.err;
}

TEST_F(DedupeTest, AnIdThatIsNoIntegerNamesClustersInByteOrder) {
  std::string records = kRecords;
  // The line break and the comma tie the match to the whole id at the start of a row.
  records.replace(records.find("\n100,"), 5, "\nx100,");
  dir.write("records.csv", records);
  VornRun run = dedupe(kHead);
  ASSERT_EQ(run.status, 0) << run.err;
  // One id that is no integer changes the order for every cluster: by bytes 10 comes before 9 and
  // x100, and 20 before 3, so the second cluster is renamed too, though both its ids are integers.
  EXPECT_EQ(readFile(dir.file("clusters.csv")), "id,cluster,size\n10,10,3\n9,10,3\nx100,10,3\n20,20,2\n3,20,2\n");
}

TEST_F(DedupeTest, TruthByPairsOrByLabels) {
  struct TruthCase {
    const char *what;
    std::string setting;
    std::string file;
  };
  // The three files state the same truth. Three records labelled P1 make three pairs and two
  // labelled P2 make one, which are the four pairs of the first file. The header record,person
  // does not tell labels from pairs, so the last case sets truth_columns.
  std::vector<TruthCase> cases = {
      {"pairs in either order", "", "one,other\n9,10\n9,100\n100,10\n20,3\n"},
      {"labels by the header", "", "id,entity\n10,P1\n9,P1\n100,P1\n20,P2\n3,P2\n"},
      {"labels by truth_columns", "truth_columns = \"labels\"\n", "record,person\n10,P1\n9,P1\n100,P1\n20,P2\n3,P2\n"},
  };
  for (const TruthCase &truth : cases) {
    dir.write("truth.csv", truth.file);
    VornRun run = dedupe(std::string(kHead) + "truth = \"truth.csv\"\n" + truth.setting);
    ASSERT_EQ(run.status, 0) << truth.what << run.err;
    // 10 and 100 share no key and are never scored, so their pair is missed even though they are
    // in one cluster: the links are counted, 3 of 4, not the clusters.
    EXPECT_NE(run.err.find("true links         3 of 4 true pairs (truth.csv)\nprecision          100.0%\n"
                           "recall             75.0%\n"),
              std::string::npos)
        << truth.what << "\n" << run.err;
  }
}

TEST_F(DedupeTest, CandidatesHoldNegativeWeightsAndExplainedWeightsAddUp) {
  VornRun run = dedupe(kHead, {"--candidates", "candidates.csv", "--explain"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> rows = linesOf(readFile(dir.file("candidates.csv")));
  ASSERT_EQ(rows.size(), 6u);
  // The first 44 characters reach two letters into the column after name.FN_1, enough to show that
  // more columns follow.
  EXPECT_EQ(rows[0].substr(0, 44), "id_1,id_2,weight,name.FN_weight,name.FN_1,na");
  bool negative = false;
  for (size_t r = 1; r < rows.size(); ++r) {
    std::vector<std::string> fields;
    std::istringstream stream(rows[r]);
    for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
    // Both ids and the weight, then a weight and two values for each of the four comparisons: 15
    // fields.
    ASSERT_EQ(fields.size(), 3u + 4 * 3) << rows[r];
    int sum = 0;
    // Here the weights stand at 3, 6, 9 and 12, as the row begins with three columns, not the six
    // of link mode.
    for (size_t c = 0; c < 4; ++c) sum += std::stoi(fields[3 + 3 * c]);
    EXPECT_EQ(sum, std::stoi(fields[2])) << rows[r];
    negative = negative || std::stoi(fields[2]) < 0;
  }
  // If both names count as full disagreements, the sum is -270 - 363 - 383 + 978 = -38: the shared
  // ZIP code does not make up for the rest.
  EXPECT_TRUE(negative) << "10 and 20 share only the ZIP code";
}

TEST_F(DedupeTest, BlockFiguresAsCountedByHand) {
  dir.write("truth.csv", "one,other\n10,9\n9,100\n10,100\n20,3\n");
  VornRun run = dedupe(std::string(kHead) + "truth = \"truth.csv\"\n", {"--blocks"});
  ASSERT_EQ(run.status, 0) << run.err;
  // NAMEYEAR finds 10-9 and 20-3; ZIP finds 20-3, 9-100, 10-20 and 10-3. As 20-3 is in both, 2 + 4
  // makes 5 pairs, with 1 and 3 held by a single key. The true pair 10-100 is the one held by no
  // key. In the rows of ZIP values the pairs come before the records: 1 pair of 2 records for
  // 10002.
  for (const char *expected : {
           "records            5\n",
           // SMITH 1970: 10, 9; SMITH 1980: 100; JONES 1990: 20, 3.
           "blocking key NAMEYEAR\n  values           3\n  candidate pairs  2\n  only this key    1\n"
           "  true pairs       2\n",
           // 10001: 10, 20, 3; 10002: 9, 100.
           "blocking key ZIP\n  values           2\n  candidate pairs  4\n  only this key    3\n  true pairs       2\n",
           "                   3      3        10001\n                   1      2        10002\n",
           "all keys\n  candidate pairs  5\n  true pairs       3 of 4 (75.0%, truth.csv)\n  held by no key   1\n",
       })
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
  // --blocks reports on the keys and writes no clusters, although kHead names a file for them.
  EXPECT_FALSE(std::filesystem::exists(dir.file("clusters.csv")));
}

// The similarity of a fuzzy key to a stored one is not symmetric: AB is
// like the stored XXAB, XXAB not like the stored AB. Only the later
// record's query finds the pair, which is scored once, with it first.
TEST_F(DedupeTest, APairOnlyTheLaterRecordsFuzzyKeyFindsIsScoredOnce) {
  dir.write("records.csv", "id,name,code\n1,Ann,XXAB\n2,Bob,AB\n3,Cy,ZZZZZZ\n");
  dir.write("fuzzy.toml", fieldsConfig("", {"code"}, "code", "[[block]]\nkey = [\"code\"]\nfuzzy = true\n"));
  VornRun run = runVorn(dir.path(), {"link", "fuzzy.toml", "-q", "--candidates", "candidates.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The codes differ, so the weight is log2(0.1 / 0.9) in hundredths, -316. That is below the
  // cutoff of 0, and the candidates file still holds the pair.
  EXPECT_EQ(readFile(dir.file("candidates.csv")), "id_1,id_2,weight\n2,1,-316\n");
  VornRun blocks = runVorn(dir.path(), {"link", "fuzzy.toml", "-q", "--blocks"});
  // The figures must count the pair as well, though just one of the two queries finds it.
  EXPECT_NE(blocks.out.find("all keys\n  candidate pairs  1\n"), std::string::npos) << blocks.out;
}

// Record i shares key a with one neighbour and key b with the other: a
// chain of 1,001 records, one cluster, with a warning.
TEST_F(DedupeTest, AClusterOfMoreThanAThousandRecordsIsAWarning) {
  std::string records = "id,name,a,b,same\n";
  // Whole division makes the chain: record 1 has a 0 and b 1, record 2 has 1 and 1, record 3 has 1
  // and 2. So 1 and 2 meet in b, 2 and 3 in a, and 1,001 records give 1,000 pairs.
  for (int i = 1; i <= 1001; ++i)
    records += std::to_string(i) + ",Ann," + std::to_string(i / 2) + "," + std::to_string((i + 1) / 2) + ",X\n";
  dir.write("records.csv", records);
  // The compared field is X in every record, so each pair weighs 316 and passes the cutoff of 0.
  // The folder out is not there yet: the run has to make it.
  dir.write("chain.toml", fieldsConfig("clusters = \"out/clusters.csv\"\n", {"a", "b", "same"}, "same",
                                       "[[block]]\nkey = [\"a\"]\n[[block]]\nkey = [\"b\"]\n"));
  VornRun run = runVorn(dir.path(), {"link", "chain.toml", "-q", "-o", "pairs.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: the cluster 1 has 1001 records"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("links found        1000\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("largest cluster    1001\n"), std::string::npos) << run.err;
  EXPECT_NE(readFile(dir.file("out/clusters.csv")).find("\n1001,1,1001\n"), std::string::npos);
}

TEST_F(DedupeTest, FaultsOfTheSettingsAndTheTruth) {
  struct Fault {
    const char *what;
    std::string head;
    std::string truth;
    std::string expected;
  };
  std::vector<Fault> faults = {
      {"one to one", std::string(kHead) + "one_to_one = true\n", "", "dedupe.toml:4: 'one_to_one' is for link mode"},
      {"unknown truth kind", std::string(kHead) + "truth_columns = \"ids\"\n", "",
       "dedupe.toml:4: 'truth_columns' must be one of \"pairs\", \"labels\""},
      {"a pair of one record", std::string(kHead) + "truth = \"truth.csv\"\n", "a,b\n10,9\n3,3\n",
       "truth.csv:3: the true pair names the record \"3\" twice"},
      {"two labels", std::string(kHead) + "truth = \"truth.csv\"\n", "id,entity\n10,P1\n10,P2\n",
       "truth.csv:3: the id \"10\" has a label on line 2 already"},
      {"a negative cutoff, which the rules cannot hold", "mode = \"dedupe\"\ncutoff = -5\n", "",
       "dedupe.toml:2: 'cutoff'"},
  };
  for (const Fault &fault : faults) {
    // Written for each case, so no truth is left from the one before. Where it is empty, the
    // configuration does not name the file.
    dir.write("truth.csv", fault.truth);
    VornRun run = dedupe(fault.head);
    EXPECT_NE(run.status, 0) << fault.what;
    EXPECT_NE(run.err.find(fault.expected), std::string::npos) << fault.what << "\n" << run.err;
  }
}

}  // namespace
}  // namespace vorn::testing
