// The kept index of a configuration: links against it equal those of a
// reference rebuilt with its live records over a series of adds, removes
// and replacements; another configuration, ids that exist and ids unknown
// are refused without a change; a link that holds the index, or another
// change, makes a change fail at once; an add or a remove killed at any
// moment, or an add to the change log at each of its steps, leaves the
// index and its records as before it or as after it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "csv_rows.h"
#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

class KeptIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "no vorn command in this build";
    std::string example = std::string(VORN_SOURCE_DIR) + "/examples/link/";
    std::vector<std::string> reference = linesOf(readFile(example + "reference.csv"));
    header_ = reference[0];
    rows_.assign(reference.begin() + 1, reference.end());
    dir_.write("input.csv", readFile(example + "input.csv"));
    dir_.write("truth.csv", readFile(example + "truth.csv"));
    config_ = "index = \"kept\"\n" + readFile(example + "link.toml");
    dir_.write("link.toml", config_);
  }

  VornRun vorn(const std::vector<std::string> &arguments) { return runVorn(dir_.path(), arguments); }

  // The links of input.csv against the kept index, and against a reference
  // of the live records, in their order, indexed anew.
  void expectLinksOfRebuild(const std::vector<std::string> &live) {
    VornRun kept = vorn({"-q", "link", "link.toml", "-o", "kept.csv"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    dir_.write("reference.csv", joined(header_, live));
    std::string full = config_.substr(config_.find('\n') + 1);
    dir_.write("full.toml", full);
    VornRun rebuilt = vorn({"-q", "link", "full.toml", "-o", "full.csv"});
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    std::vector<std::string> keptLinks = linesOf(readFile(dir_.file("kept.csv")));
    std::vector<std::string> fullLinks = linesOf(readFile(dir_.file("full.csv")));
    ASSERT_EQ(keptLinks.size(), fullLinks.size());
    for (size_t l = 0; l < keptLinks.size(); ++l) ASSERT_EQ(keptLinks[l], fullLinks[l]) << "line " << l + 1;
  }

  void build(const std::vector<std::string> &rows) {
    dir_.write("reference.csv", joined(header_, rows));
    VornRun built = vorn({"-q", "index", "build", "link.toml"});
    ASSERT_EQ(built.status, 0) << built.err;
  }

  TempDir dir_;
  std::string header_;
  std::vector<std::string> rows_;
  std::string config_;
};

TEST_F(KeptIndexTest, LinksEqualThoseOfARebuildOverAdds) {
  std::vector<std::string> live(rows_.begin(), rows_.begin() + 900);
  build(live);
  expectLinksOfRebuild(live);

  dir_.write("more.csv", joined(header_, {rows_.begin() + 900, rows_.begin() + 1200}));
  ASSERT_EQ(vorn({"-q", "index", "add", "link.toml", "more.csv"}).status, 0);
  live.insert(live.end(), rows_.begin() + 900, rows_.begin() + 1200);
  expectLinksOfRebuild(live);
}

// A fuzzy key reaches the keys of its bucket page: after removals the
// kept index's pages must hold the keys that a rebuild's hold (R-219205 of
// the example's input finds C-592982 only so).
TEST_F(KeptIndexTest, LinksEqualThoseOfARebuildAfterRemoves) {
  std::vector<std::string> live(rows_.begin(), rows_.begin() + 1200);
  build(live);
  PartedRows parted = partEvery(live, 7, 3);
  dir_.write("gone.txt", parted.goneIds);
  VornRun removed = vorn({"-q", "index", "remove", "link.toml", "gone.txt"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  live = parted.staying;
  expectLinksOfRebuild(live);

  // A replaced record takes a new number, after the others; removed ones come back as new.
  std::vector<std::string> again = {live[0], rows_[3], rows_[1300]};
  dir_.write("again.csv", joined(header_, again));
  ASSERT_EQ(vorn({"-q", "index", "add", "link.toml", "again.csv", "--replace"}).status, 0);
  live.erase(live.begin());
  live.insert(live.end(), again.begin(), again.end());
  expectLinksOfRebuild(live);

  dir_.write("gone.csv", "x,customer_no\n1," + idOf(again[1]) + "\n");
  ASSERT_EQ(vorn({"-q", "index", "remove", "link.toml", "gone.csv", "--column", "customer_no"}).status, 0);
  live.erase(live.end() - 2);
  expectLinksOfRebuild(live);

  VornRun stats = vorn({"index", "stats", "link.toml"});
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("live " + std::to_string(live.size())), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("file reference.vrr"), std::string::npos) << stats.out;
}

TEST_F(KeptIndexTest, RefusesAnotherConfigurationExistingIdsAndUnknownIdsWithoutAChange) {
  build({rows_.begin(), rows_.begin() + 100});
  std::string before = readFile(dir_.file("kept/reference.vrr"));

  dir_.write("dup.csv", joined(header_, {rows_[5], rows_[500]}));
  VornRun existing = vorn({"-q", "index", "add", "link.toml", "dup.csv"});
  EXPECT_NE(existing.status, 0);
  EXPECT_NE(existing.err.find("is in the kept index already; give --replace"), std::string::npos) << existing.err;

  dir_.write("unknown.txt", idOf(rows_[1]) + "\nNO-SUCH-ID\n");
  VornRun unknown = vorn({"-q", "index", "remove", "link.toml", "unknown.txt"});
  EXPECT_NE(unknown.status, 0);
  EXPECT_NE(unknown.err.find("the id NO-SUCH-ID is not in the kept index"), std::string::npos) << unknown.err;
  EXPECT_EQ(readFile(dir_.file("kept/reference.vrr")), before);

  std::string other = config_;
  other.replace(other.find("type = \"Z\""), 10, "type = \"S\"");
  dir_.write("other.toml", other);
  VornRun refused = vorn({"-q", "link", "other.toml"});
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("built under another configuration"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("vorn index build other.toml"), std::string::npos) << refused.err;
}

TEST_F(KeptIndexTest, AChangeFailsAtOnceWhileALinkHoldsTheIndex) {
  build({rows_.begin(), rows_.begin() + 1000});
  std::vector<std::string> input = linesOf(readFile(dir_.file("input.csv")));
  std::string big = input[0] + "\n";
  for (int copy = 0; copy < 40; ++copy)
    for (size_t row = 1; row < input.size(); ++row) big += std::to_string(copy) + input[row] + "\n";
  dir_.write("big.csv", big);
  dir_.write("more.csv", joined(header_, {rows_[1400]}));
  // A link of many records holds the shared lock while it runs.
  for (int attempt = 0; attempt < 20; ++attempt) {
    int linking = startVorn(dir_.path(), {"-q", "link", "link.toml", "--input", "big.csv", "-j", "1", "-o", "links.csv"});
    usleep(150000);
    VornRun add = vorn({"-q", "index", "add", "link.toml", "more.csv"});
    if (waitVorn(linking) != 0) continue;  // the add began first
    if (add.status == 0) {  // the link ended first: take it back and try again
      dir_.write("one.txt", idOf(rows_[1400]) + "\n");
      ASSERT_EQ(vorn({"-q", "index", "remove", "link.toml", "one.txt"}).status, 0);
      continue;
    }
    EXPECT_NE(add.err.find("another process"), std::string::npos) << add.err;
    return;
  }
  GTEST_SKIP() << "every link ended before the add began";
}

TEST_F(KeptIndexTest, AChangeFailsAtOnceWhileAnotherChangeRuns) {
  build({rows_.begin(), rows_.begin() + 100});
  int lock = ::open(dir_.file("kept/reference.lock").c_str(), O_RDWR);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  dir_.write("more.csv", joined(header_, {rows_[500]}));
  dir_.write("one.txt", idOf(rows_[1]) + "\n");
  for (const std::vector<std::string> &change : std::vector<std::vector<std::string>>{
           {"-q", "index", "add", "link.toml", "more.csv"},
           {"-q", "index", "remove", "link.toml", "one.txt"},
           {"-q", "index", "build", "link.toml"},
           {"index", "build", "link.toml", "--jobs", "2", "--quiet"}}) {
    VornRun refused = vorn(change);
    EXPECT_NE(refused.status, 0) << change[2];
    EXPECT_NE(refused.err.find("another process is changing or building the kept index"), std::string::npos)
        << refused.err;
  }
  ::close(lock);
  EXPECT_EQ(vorn({"-q", "index", "add", "link.toml", "more.csv"}).status, 0);
}

// Links run while removes and builds make the index anew and adds change
// it: each links, or fails at once because a change holds the index, and
// none finds records that do not belong to the index it opened.
TEST_F(KeptIndexTest, LinksDuringChangesLinkOrFailAtOnce) {
  build(rows_);
  dir_.write("one.csv", joined(header_, {rows_[7]}));
  dir_.write("one.txt", idOf(rows_[7]) + "\n");
  std::vector<VornRun> links;
  std::thread linking([&] {
    for (int run = 0; run < 30; ++run) links.push_back(vorn({"-q", "link", "link.toml", "-o", "links.csv", "-j", "1"}));
  });
  for (int change = 0; change < 30; ++change) {
    vorn({"-q", "index", "remove", "link.toml", "one.txt"});
    vorn({"-q", "index", "add", "link.toml", "one.csv"});
    if (change % 5 == 0) vorn({"-q", "index", "build", "link.toml"});
  }
  linking.join();
  int linked = 0;
  for (const VornRun &link : links) {
    if (link.status == 0) {
      ++linked;
      continue;
    }
    EXPECT_NE(link.err.find("another process"), std::string::npos) << link.err;
  }
  EXPECT_GT(linked, 0);
}

// An add changes the index under its journal, its records appended to the
// change log, or for many, the records compacted beside; a remove builds
// the index anew beside and renames it into place.
struct KilledChange {
  const char *name;
  size_t built;   // the first rows of the reference, built before each change
  size_t after;   // the live records after it
  bool logged;    // whether it goes to the change log (else the records are compacted)
  std::vector<std::string> arguments;
};

TEST_F(KeptIndexTest, AChangeKilledAtAnyMomentLeavesBeforeOrAfter) {
  dir_.write("more.csv", joined(header_, {rows_.begin() + 1000, rows_.end()}));
  std::string gone;
  for (size_t r = 1000; r < rows_.size(); ++r) gone += idOf(rows_[r]) + "\n";
  dir_.write("gone.txt", gone);
  dir_.write("few.csv", joined(header_, {rows_.begin() + 1000, rows_.begin() + 1020}));
  std::vector<KilledChange> changes = {
      {"add to the log", 1000, 1020, true, {"-q", "index", "add", "link.toml", "few.csv"}},
      {"add that compacts the records", 1000, rows_.size(), false, {"-q", "index", "add", "link.toml", "more.csv"}},
      {"remove", rows_.size(), 1000, true, {"-q", "index", "remove", "link.toml", "gone.txt"}},
  };
  for (const KilledChange &change : changes) {
    SCOPED_TRACE(change.name);
    build({rows_.begin(), rows_.begin() + static_cast<long>(change.built)});
    VornRun before = vorn({"-q", "link", "link.toml", "-o", "before.csv"});
    ASSERT_EQ(before.status, 0) << before.err;
    std::string beforeLinks = readFile(dir_.file("before.csv"));
    // The kills spread over the time an uninterrupted change takes here,
    // whatever the build and the machine's load.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(waitVorn(startVorn(dir_.path(), change.arguments)), 0) << change.name;
    EXPECT_EQ(std::filesystem::exists(dir_.file("kept/reference.vrl")), change.logged);
    long whole = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    VornRun completed = vorn({"-q", "link", "link.toml", "-o", "now.csv"});
    ASSERT_EQ(completed.status, 0) << completed.err;
    std::string afterLinks = readFile(dir_.file("now.csv"));
    build({rows_.begin(), rows_.begin() + static_cast<long>(change.built)});
    int befores = 0;
    for (long delay = 0; delay < whole * 6 / 5; delay += std::max(1L, whole / 30)) {
      int changing = startVorn(dir_.path(), change.arguments);
      usleep(static_cast<useconds_t>(delay));
      kill(changing, SIGKILL);
      waitVorn(changing);
      VornRun links = vorn({"-q", "link", "link.toml", "-o", "now.csv"});
      ASSERT_EQ(links.status, 0) << "killed after " << delay << " us: " << links.err;
      VornRun stats = vorn({"index", "stats", "link.toml"});
      bool isAfter = stats.out.find("live " + std::to_string(change.after)) != std::string::npos;
      ASSERT_TRUE(isAfter || stats.out.find("live " + std::to_string(change.built)) != std::string::npos) << stats.out;
      std::string now = readFile(dir_.file("now.csv"));
      if (!isAfter) {
        EXPECT_EQ(now, beforeLinks) << "killed after " << delay << " us";
        ++befores;
        continue;
      }
      EXPECT_EQ(now, afterLinks) << "killed after " << delay << " us";
      build({rows_.begin(), rows_.begin() + static_cast<long>(change.built)});
    }
    EXPECT_GT(befores, 0);
    EXPECT_NE(afterLinks, beforeLinks);
  }
}

// The states an add to the change log leaves where it dies: its entry cut
// short while it is written, or whole but before the index's flush (both
// as before it, and cut off by the next change), or after the flush. An
// entry that the index counts, damaged, is an error saying to build again.
TEST_F(KeptIndexTest, AnAddToTheLogDeadAtEachStepLeavesBeforeOrAfter) {
  namespace fs = std::filesystem;
  build({rows_.begin(), rows_.begin() + 1000});
  dir_.write("first.csv", joined(header_, {rows_.begin() + 1000, rows_.begin() + 1020}));
  dir_.write("second.csv", joined(header_, {rows_.begin() + 1020, rows_.begin() + 1040}));
  auto linksAndLive = [&] {
    VornRun links = vorn({"-q", "link", "link.toml", "-o", "now.csv"});
    EXPECT_EQ(links.status, 0) << links.err;
    VornRun stats = vorn({"index", "stats", "link.toml"});
    return readFile(dir_.file("now.csv")) + stats.out.substr(0, stats.out.find('\n'));
  };
  std::string base = readFile(dir_.file("kept/reference.vrr"));
  ASSERT_EQ(vorn({"-q", "index", "add", "link.toml", "first.csv"}).status, 0);
  // The base file stays behind the index: a vorn that knows no log refuses the folder.
  EXPECT_EQ(readFile(dir_.file("kept/reference.vrr")), base);
  std::string first = linksAndLive();
  EXPECT_NE(first.find("live 1020"), std::string::npos) << first;
  fs::copy(dir_.file("kept"), dir_.file("first"), fs::copy_options::recursive);
  ASSERT_EQ(vorn({"-q", "index", "add", "link.toml", "second.csv"}).status, 0);
  std::string second = linksAndLive();
  EXPECT_NE(second.find("live 1040"), std::string::npos) << second;
  fs::copy(dir_.file("kept"), dir_.file("second"), fs::copy_options::recursive);
  std::string log = readFile(dir_.file("kept/reference.vrl"));
  size_t firstEnd = readFile(dir_.file("first/reference.vrl")).size();
  ASSERT_EQ(log.substr(0, firstEnd), readFile(dir_.file("first/reference.vrl")));

  auto restore = [&](const char *saved) {
    fs::remove_all(dir_.file("kept"));
    fs::copy(dir_.file(saved), dir_.file("kept"), fs::copy_options::recursive);
  };
  for (size_t length : {firstEnd + 1, firstEnd + 4, (firstEnd + log.size()) / 2, log.size() - 8, log.size()}) {
    restore("first");
    dir_.write("kept/reference.vrl", log.substr(0, length));
    EXPECT_EQ(linksAndLive(), first) << "the log cut at " << length << " of " << log.size();
  }
  ASSERT_EQ(vorn({"-q", "index", "add", "link.toml", "second.csv"}).status, 0);
  EXPECT_EQ(linksAndLive(), second);
  EXPECT_EQ(readFile(dir_.file("kept/reference.vrl")).size(), log.size());

  restore("second");
  log[firstEnd - 9] = static_cast<char>(log[firstEnd - 9] ^ 0x01);
  dir_.write("kept/reference.vrl", log);
  VornRun damaged = vorn({"-q", "link", "link.toml", "-o", "now.csv"});
  EXPECT_NE(damaged.status, 0);
  EXPECT_NE(damaged.err.find("reference.vrl: the change log of the kept records is damaged"), std::string::npos)
      << damaged.err;
  EXPECT_NE(damaged.err.find("build it again (vorn index build link.toml)"), std::string::npos) << damaged.err;
}

}  // namespace
}  // namespace vorn::testing
