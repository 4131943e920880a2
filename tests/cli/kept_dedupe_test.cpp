// A kept index in dedupe mode: over a series of links of new records,
// removes and replacements, its links, the pairs each link finds and the
// clusters equal those of one dedupe of the live records in their order,
// a block that an add takes past max_block and a bucket page that an add
// splits included, at one worker and at three; a change that reaches most
// records dedupes them all, to the same links; ids kept already, other
// weights and options without new records are refused without a change.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "csv_rows.h"
#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

std::vector<std::string> fieldsOf(const std::string &line) {
  std::vector<std::string> fields;
  std::istringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  return fields;
}

using Pair = std::pair<std::string, std::string>;

Pair pairOf(const std::string &one, const std::string &other) {
  return one < other ? Pair{one, other} : Pair{other, one};
}

// The pairs of a pairs file (id_1,id_2,weight,status), unordered, with
// their weights.
std::map<Pair, std::string> pairsOf(const std::string &text) {
  std::map<Pair, std::string> pairs;
  std::vector<std::string> lines = linesOf(text);
  for (size_t l = 1; l < lines.size(); ++l) {
    std::vector<std::string> fields = fieldsOf(lines[l]);
    pairs[pairOf(fields[0], fields[1])] = fields.size() > 2 ? fields[2] : "";
  }
  return pairs;
}

// The clusters of a clusters file (id,cluster,size) as sets of ids.
std::set<std::set<std::string>> clustersOf(const std::string &text) {
  std::map<std::string, std::set<std::string>> byName;
  std::vector<std::string> lines = linesOf(text);
  for (size_t l = 1; l < lines.size(); ++l) {
    std::vector<std::string> fields = fieldsOf(lines[l]);
    byName[fields[1]].insert(fields[0]);
  }
  std::set<std::set<std::string>> clusters;
  for (const auto &[name, ids] : byName) clusters.insert(ids);
  return clusters;
}

// The records of the link example's two files as one file of people,
// deduplicated with its comparisons and blocking keys (two of them fuzzy),
// and max_block small enough that adds take blocks past it. Every command
// runs with the test's -j.
class KeptDedupeTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "no vorn command in this build";
    std::string example = std::string(VORN_SOURCE_DIR) + "/examples/link/";
    std::vector<std::string> reference = linesOf(readFile(example + "reference.csv"));
    std::vector<std::string> input = linesOf(readFile(example + "input.csv"));
    header_ = "id,name,birth,street,city,state,zip";
    rows_.assign(reference.begin() + 1, reference.end());
    rows_.insert(rows_.end(), input.begin() + 1, input.end());
    std::string link = readFile(example + "link.toml");
    body_ = link.substr(link.find("[standardizers]"));
    body_.replace(body_.find("[input]"), body_.find("[fields.birth]") - body_.find("[input]"),
                  "[records]\nfile = \"records.csv\"\nid = \"id\"\n\n[records.columns]\nname = \"name\"\n"
                  "address = \"street\"\nbirth = \"birth\"\nzip = \"zip\"\n\n");
    // A change pairs again one record at a time however far it reaches:
    // the path these tests hold to one dedupe (a test below takes the other).
    writeConfig("max_block = 12\nwhole_dedupe_share = 1\n");
  }

  void writeConfig(const std::string &settings) {
    head_ = "mode = \"dedupe\"\ncutoff = 1500\nmissing = \"neutral\"\nmax_candidates = 40\n" + settings;
    dir_.write("kept.toml", head_ + "index = \"kept\"\nclusters = \"kept/clusters.csv\"\n" + body_);
  }

  VornRun vorn(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"-j", std::to_string(GetParam())});
    return runVorn(dir_.path(), arguments);
  }

  void build(const std::vector<std::string> &rows) {
    dir_.write("records.csv", joined(header_, rows));
    VornRun built = vorn({"-q", "index", "build", "kept.toml"});
    ASSERT_EQ(built.status, 0) << built.err;
  }

  // Links the rows to the kept index; the pairs it writes.
  std::map<Pair, std::string> linkNew(const std::vector<std::string> &rows, const std::string &option = "") {
    dir_.write("new.csv", joined(header_, rows));
    std::vector<std::string> arguments = {"-q", "link", "kept.toml", "--input", "new.csv", "-o", "new_pairs.csv"};
    if (!option.empty()) arguments.push_back(option);
    VornRun linked = vorn(arguments);
    EXPECT_EQ(linked.status, 0) << linked.err;
    return pairsOf(readFile(dir_.file("new_pairs.csv")));
  }

  // One dedupe of the live records in their order: its pairs, and its
  // clusters in full_clusters.csv.
  std::map<Pair, std::string> dedupeOf(const std::vector<std::string> &live) {
    dir_.write("all.csv", joined(header_, live));
    std::string body = body_;
    body.replace(body.find("records.csv"), 11, "all.csv");
    dir_.write("full.toml", head_ + "clusters = \"full_clusters.csv\"\n" + body);
    VornRun full = vorn({"-q", "link", "full.toml", "-o", "full_pairs.csv"});
    EXPECT_EQ(full.status, 0) << full.err;
    return pairsOf(readFile(dir_.file("full_pairs.csv")));
  }

  // The kept links and clusters equal those of one dedupe of live.
  void expectOneDedupe(const std::vector<std::string> &live) {
    std::map<Pair, std::string> full = dedupeOf(live);
    VornRun kept = vorn({"-q", "link", "kept.toml", "-o", "kept_pairs.csv"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    std::set<Pair> keptPairs;
    for (const auto &[pair, weight] : pairsOf(readFile(dir_.file("kept_pairs.csv")))) keptPairs.insert(pair);
    std::set<Pair> fullPairs;
    for (const auto &[pair, weight] : full) fullPairs.insert(pair);
    EXPECT_EQ(keptPairs, fullPairs);
    EXPECT_EQ(clustersOf(readFile(dir_.file("kept/clusters.csv"))), clustersOf(readFile(dir_.file("full_clusters.csv"))));
  }

  // The pairs a link wrote are those of one dedupe that have one of the
  // rows added, with their weights.
  void expectPairsOfAdded(const std::map<Pair, std::string> &found, const std::vector<std::string> &added,
                          const std::vector<std::string> &live) {
    std::set<std::string> ids;
    for (const std::string &row : added) ids.insert(idOf(row));
    std::map<Pair, std::string> wanted;
    for (const auto &[pair, weight] : dedupeOf(live))
      if (ids.count(pair.first) != 0 || ids.count(pair.second) != 0) wanted[pair] = weight;
    EXPECT_EQ(found, wanted);
  }

  TempDir dir_;
  std::string header_;
  std::string head_;
  std::string body_;
  std::vector<std::string> rows_;
};

TEST_P(KeptDedupeTest, LinksPairsAndClustersEqualOneDedupeOverLinksRemovesAndReplacements) {
  std::vector<std::string> live(rows_.begin(), rows_.begin() + 1500);
  build(live);
  expectOneDedupe(live);

  for (auto [first, last] : {std::pair<size_t, size_t>{1500, 1800}, {1800, 2500}}) {
    std::vector<std::string> added(rows_.begin() + static_cast<long>(first), rows_.begin() + static_cast<long>(last));
    std::map<Pair, std::string> found = linkNew(added);
    live.insert(live.end(), added.begin(), added.end());
    expectPairsOfAdded(found, added, live);
    expectOneDedupe(live);
  }

  PartedRows parted = partEvery(live, 9, 4);
  dir_.write("gone.txt", parted.goneIds);
  VornRun removed = vorn({"-q", "index", "remove", "kept.toml", "gone.txt"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  live = parted.staying;
  expectOneDedupe(live);

  // A replaced record takes a new number after the others; one removed comes back as new.
  std::vector<std::string> again = {live[0], live[1600], rows_[4]};
  linkNew(again, "--replace");
  live.erase(live.begin() + 1600);
  live.erase(live.begin());
  live.insert(live.end(), again.begin(), again.end());
  expectOneDedupe(live);

  dir_.write("more.csv", joined(header_, {rows_[13], rows_[22]}));
  VornRun added = vorn({"-q", "index", "add", "kept.toml", "more.csv"});
  ASSERT_EQ(added.status, 0) << added.err;
  live.insert(live.end(), {rows_[13], rows_[22]});
  expectOneDedupe(live);
}

// John Smith of 1970 is kept twice (at two ZIP codes), linked; a third
// takes the blocks of the name and year and of the date of birth past
// max_block, so that one dedupe pairs none of them.
TEST_P(KeptDedupeTest, AnAddThatTakesABlockPastMaxBlockDropsItsLinks) {
  writeConfig("max_block = 2\nwhole_dedupe_share = 1\n");
  std::vector<std::string> live = {"1,JOHN SMITH,1970-01-01,12 OAK ST,X,NY,10001",
                                   "2,JOHN SMITH,1970-01-01,12 OAK ST,X,NY,94117",
                                   "3,MARY JONES,1980-02-02,9 ELM ST,X,NY,20002"};
  build(live);
  expectOneDedupe(live);
  ASSERT_EQ(pairsOf(readFile(dir_.file("kept_pairs.csv"))).size(), 1u);

  std::vector<std::string> added = {"4,JOHN SMITH,1970-01-01,77 PINE RD,Y,CA,90001"};
  linkNew(added);
  live.insert(live.end(), added.begin(), added.end());
  expectOneDedupe(live);
  EXPECT_TRUE(pairsOf(readFile(dir_.file("kept_pairs.csv"))).empty());
}

// Anna Kowalski and Anna Cowalski are linked by the fuzzy keys alone, for
// their last names hash apart but share the one bucket page of a small
// index. Adding hundreds of other people splits that page, and the one
// dedupe of all no longer pairs them: no value of theirs is added, their
// chains lost each other's keys.
TEST_P(KeptDedupeTest, AnAddThatSplitsABucketPageDropsALinkOfTheKeysItParted) {
  std::vector<std::string> live = {"1,ANNA KOWALSKI,1970-01-01,12 OAK ST,X,NY,10001",
                                   "2,ANNA COWALSKI,1970-05-06,14 OAK ST,X,NY,10001"};
  build(live);
  expectOneDedupe(live);
  ASSERT_EQ(pairsOf(readFile(dir_.file("kept_pairs.csv"))).size(), 1u);

  std::vector<std::string> added;
  uint32_t random = 1;
  auto next = [&random](uint32_t below) { return (random = random * 1103515245u + 12345u) / 65536u % below; };
  for (int n = 0; n < 600; ++n) {
    std::string name;
    for (int letter = 0; letter < 7; ++letter) name += "ABCDEFGHIJKLMNOPRSTUVWZ"[next(23)];
    added.push_back(std::to_string(100 + n) + ",PAUL " + name + ",19" + std::to_string(10 + next(90)) + "-0" +
                    std::to_string(1 + next(9)) + "-1" + std::to_string(next(10)) + "," + std::to_string(1 + next(999)) +
                    " ELM ST,Y,CA," + std::to_string(20000 + next(80000)));
  }
  linkNew(added);
  live.insert(live.end(), added.begin(), added.end());
  expectOneDedupe(live);
  EXPECT_EQ(pairsOf(readFile(dir_.file("kept_pairs.csv"))).count({"1", "2"}), 0u);
}

TEST_P(KeptDedupeTest, RefusesKeptIdsOtherWeightsAndOptionsWithoutNewRecordsWithoutAChange) {
  build({rows_.begin(), rows_.begin() + 100});
  std::string before = readFile(dir_.file("kept/reference.vrr"));
  dir_.write("new.csv", joined(header_, {rows_[1600], rows_[7]}));

  VornRun existing = vorn({"-q", "link", "kept.toml", "--input", "new.csv", "-o", "p.csv"});
  EXPECT_NE(existing.status, 0);
  EXPECT_NE(existing.err.find("the id " + idOf(rows_[7]) + " is in the kept index already; give --replace"),
            std::string::npos)
      << existing.err;

  std::string weights = readFile(dir_.file("kept.toml"));
  weights.replace(weights.find("m = 0.92"), 8, "m = 0.95");
  dir_.write("kept.toml", weights);
  VornRun reweighed = vorn({"-q", "link", "kept.toml", "--input", "new.csv", "-o", "p.csv", "--replace"});
  EXPECT_NE(reweighed.status, 0);
  EXPECT_NE(reweighed.err.find("the comparisons or weights differ"), std::string::npos) << reweighed.err;
  EXPECT_NE(reweighed.err.find("build it again"), std::string::npos) << reweighed.err;

  VornRun explain = vorn({"-q", "link", "kept.toml", "--explain"});
  EXPECT_NE(explain.status, 0);
  EXPECT_NE(explain.err.find("need --input NEW.csv"), std::string::npos) << explain.err;
  EXPECT_EQ(readFile(dir_.file("kept/reference.vrr")), before);
}

// 300 records kept and 1,200 added: the change reaches most of them, and
// dedupes them all at once (saying so), to the links, the pairs and the
// clusters of one dedupe; pairing them again one by one (a share past which
// none falls back) gives the same bytes.
TEST_P(KeptDedupeTest, AChangeThatReachesMostRecordsDedupesThemAllToTheSameLinks) {
  std::vector<std::string> live(rows_.begin(), rows_.begin() + 300);
  std::vector<std::string> added(rows_.begin() + 300, rows_.begin() + 1500);
  std::map<std::string, std::string> outputs;
  for (const char *share : {"0.5", "1"}) {
    writeConfig("max_block = 12\nwhole_dedupe_share = " + std::string(share) + "\n");
    build(live);
    dir_.write("new.csv", joined(header_, added));
    VornRun linked = vorn({"-q", "link", "kept.toml", "--input", "new.csv", "-o", "new_pairs.csv"});
    ASSERT_EQ(linked.status, 0) << linked.err;
    bool whole = linked.err.find("one dedupe of all") != std::string::npos;
    EXPECT_EQ(whole, std::string(share) == "0.5") << linked.err;
    std::vector<std::string> all = live;
    all.insert(all.end(), added.begin(), added.end());
    expectPairsOfAdded(pairsOf(readFile(dir_.file("new_pairs.csv"))), added, all);
    expectOneDedupe(all);
    outputs[share] = readFile(dir_.file("new_pairs.csv")) + readFile(dir_.file("kept_pairs.csv")) +
                     readFile(dir_.file("kept/clusters.csv"));
  }
  EXPECT_TRUE(outputs["0.5"] == outputs["1"]) << "one dedupe of all and pairing again wrote otherwise";
}

// What a build and a change write is the same bytes at any -j: in one
// process, and in workers (three or five, by the test's -j).
TEST_P(KeptDedupeTest, ABuildAndAChangeWriteTheSameBytesAsInOneProcess) {
  std::vector<std::string> live(rows_.begin(), rows_.begin() + 1500);
  std::vector<std::string> added(rows_.begin() + 1500, rows_.begin() + 1700);
  std::map<std::string, std::string> outputs;
  std::string workers = std::to_string(GetParam() + 2);
  for (const std::string &jobs : {std::string("1"), workers}) {
    dir_.write("records.csv", joined(header_, live));
    ASSERT_EQ(runVorn(dir_.path(), {"-q", "index", "build", "kept.toml", "-j", jobs}).status, 0);
    dir_.write("new.csv", joined(header_, added));
    VornRun linked = runVorn(dir_.path(), {"-q", "link", "kept.toml", "--input", "new.csv", "-o", "new_pairs.csv", "-j", jobs});
    ASSERT_EQ(linked.status, 0) << linked.err;
    ASSERT_EQ(runVorn(dir_.path(), {"-q", "link", "kept.toml", "-o", "kept_pairs.csv"}).status, 0);
    outputs[jobs] = readFile(dir_.file("new_pairs.csv")) + readFile(dir_.file("kept/clusters.csv")) +
                    readFile(dir_.file("kept_pairs.csv"));
  }
  EXPECT_TRUE(outputs["1"] == outputs[workers]) << "-j 1 and -j " << workers << " wrote otherwise";
}

INSTANTIATE_TEST_SUITE_P(Jobs, KeptDedupeTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int> &info) { return "j" + std::to_string(info.param); });

}  // namespace
}  // namespace vorn::testing
