// A link run driven through the library as any host would: the link
// example, with its index in the test's folder.
#include "pipeline/link/link_run.h"

#include <gtest/gtest.h>

#include "pipeline/host/session.h"
#include "support/console.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

// Runs the link example from start to end and checks the results of single records against the
// totals of the run. SetUp makes a copy of the configuration that reads the example's files in
// place but keeps the index in a temporary folder. linkAll then indexes the reference, links the
// input, finishes and takes the counts, in that order. Its flag chooses between the best candidate
// alone and all links of a record, and the second test compares the two.
const std::string kExample = VORN_SOURCE_DIR "/examples/link/";

class LinkRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text = vorn::testing::readFile(kExample + "link.conf");
    for (const char *name : {"link.stn", "link.dct", "link.rules", "reference.txt", "input.txt", "truth.txt"}) {
      std::string quoted = std::string("\"") + name + "\"";
      // The quotes are part of the search, so a name is not found inside a longer one. If a name
      // is absent from the configuration, replace throws and the setup fails instead of going on
      // with a wrong path.
      text.replace(text.find(quoted), quoted.size(), "\"" + kExample + name + "\"");
    }
    dir.write("link.xrf", vorn::testing::readFile(kExample + "link.xrf"));
    config = readLinkConfig(dir.write("link.conf", text));
    truth = readTruePairs(config.truth);
  }

  // Each input record's result, from a whole run.
  std::vector<LinkedRecord> linkAll(bool every, LinkCounts &counts) {
    LinkRun run(config, truth, progress);
    run.indexReference();
    std::vector<LinkedRecord> records;
    run.linkInput(every, [&records](const LinkedRecord &linked) { records.push_back(linked); });
    run.finish();
    counts = run.counts();
    return records;
  }

  LibrarySession session;
  vorn::testing::TempDir dir;
  LinkConfig config;
  TruePairs truth;
  NoProgress progress;
};

TEST_F(LinkRunTest, EveryInputRecordGetsItsResultAndTheCountsAgree) {
  // Has to exist before the run, as the messages about compiling are counted from its text at the
  // end.
  vorn::testing::ConsoleCapture console;
  LinkCounts counts;
  std::vector<LinkedRecord> records = linkAll(false, counts);
  EXPECT_EQ(counts.inputRecords, 1000);
  EXPECT_EQ(counts.referenceRecords, 1500);
  ASSERT_EQ(records.size(), 1000u);
  long links = 0;
  long trueLinks = 0;
  for (size_t n = 0; n < records.size(); ++n) {
    EXPECT_EQ(records[n].input, static_cast<long>(n) + 1);
    ASSERT_LE(records[n].candidates.size(), 1u);
    for (const LinkedRecord::Candidate &candidate : records[n].candidates) {
      EXPECT_GE(candidate.reference, 1);
      EXPECT_LE(candidate.reference, 1500);
      // A record's best candidate is handed over even if it is not a link, so links are counted by
      // isLink and not by the number of candidates.
      links += candidate.isLink;
      trueLinks += candidate.isLink && truth.count({records[n].input, candidate.reference}) != 0;
    }
  }
  EXPECT_EQ(counts.links, links);
  EXPECT_EQ(counts.trueLinks, trueLinks);
  // The example must find at least 680 true links with at most 10 false ones; a change of rules or
  // scoring may move these numbers.
  EXPECT_GE(trueLinks, 680);
  EXPECT_LE(links - trueLinks, 10);
  size_t compiles = 0;
  for (size_t at = console.text().find("pattern file"); at != std::string::npos;
       at = console.text().find("pattern file", at + 1))
    ++compiles;
  EXPECT_EQ(compiles, 2u) << "the two processes of link.stn, compiled once for both files";
}

TEST_F(LinkRunTest, EveryLinkFollowsTheBest) {
  LinkCounts bestCounts;
  LinkCounts everyCounts;
  std::vector<LinkedRecord> best = linkAll(false, bestCounts);
  std::vector<LinkedRecord> every = linkAll(true, everyCounts);
  ASSERT_EQ(best.size(), every.size());
  // Both runs must score the same pairs: the flag decides what is reported, not what is compared.
  EXPECT_EQ(bestCounts.candidatePairs, everyCounts.candidatePairs);
  EXPECT_GE(everyCounts.links, bestCounts.links);
  for (size_t n = 0; n < best.size(); ++n) {
    ASSERT_EQ(best[n].candidates.empty(), every[n].candidates.empty());
    if (best[n].candidates.empty()) continue;
    EXPECT_EQ(every[n].candidates[0].reference, best[n].candidates[0].reference);
    // Starts at 1 because only the first candidate may fall short of a link; those after it must
    // be links, with weights that never rise.
    for (size_t k = 1; k < every[n].candidates.size(); ++k) {
      EXPECT_TRUE(every[n].candidates[k].isLink);
      EXPECT_LE(every[n].candidates[k].weight, every[n].candidates[k - 1].weight);
    }
  }
}

}  // namespace
}  // namespace vorn::pipeline
