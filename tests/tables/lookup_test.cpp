// Exact and proximity lookups, the result list and the comparator.
#include <cctype>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "table_fixture.h"

namespace vorn::testing {
namespace {

using Keys = std::vector<std::string>;

class LookupTest : public TableTest {
 protected:
  // The text found for key; expected -1 takes any code.
  std::string lookup(const char *name, int column, const char *key, int expected = 0,
                     int mode = 0) {
    // The starting text tells failures apart: a missing key empties the buffer, while a bad
    // argument or a table that cannot be opened leaves "untouched" in it.
    char out[kTableRowTextSize] = "untouched";
    int code = tblLookup(registry, name, column, key, out, sizeof out, mode);
    if (expected >= 0) {
      EXPECT_EQ(code, expected) << key;
    }
    return out;
  }
  // Runs a proximity lookup and collects every result's key.
  Keys proximity(const char *name, const char *key, float threshold, int16_t window,
                 int16_t compareType = kCompareWhole) {
    // tblProximity may upper-case the key in place, so it gets a writable copy.
    std::string text = key;
    EXPECT_EQ(tblProximity(registry, name, text.data(), threshold, window, compareType), 0);
    Keys keys;
    char out[kTableRowTextSize];
    float score;
    while (tblNextResult(registry, name, out, sizeof out, &score) == 0) keys.push_back(out);
    return keys;
  }
};

// Column 0 is the whole row joined by backslashes and columns 1 to 3 are its fields, so column 4
// is a bad argument here, as is an empty key.
TEST_F(LookupTest, ExactLookupByBinarySearchAndScan) {
  ASSERT_EQ(load("t", "street st S\navenue ave S\nboulevard blvd S\nroad rd S\n"), 0);
  EXPECT_EQ(lookup("t", 2, "avenue"), "AVE");
  EXPECT_EQ(lookup("t", 0, "Road"), "ROAD\\RD\\S");
  EXPECT_EQ(lookup("t", 1, "street", 0, kSearchScan), "STREET");
  EXPECT_EQ(lookup("t", 2, "lane", kTableKeyNotFound), "");
  EXPECT_EQ(lookup("t", 4, "road", kTableBadArgument), "untouched");
  EXPECT_EQ(lookup("t", 1, "", kTableBadArgument), "untouched");
}

TEST_F(LookupTest, CaseModesDecideWhetherCaseMatters) {
  ASSERT_EQ(load("i", "MAIN 1\n", 'I'), 0);
  ASSERT_EQ(load("c", "MAIN 1\n", 'C'), 0);
  // COMPARE=U puts the row in upper case but takes the search key as given: the key MAIN finds the
  // row and the key main does not.
  ASSERT_EQ(load("u", "\\FORMAT\\ COMPARE=U\nmain 1\n", 'C'), 0);
  EXPECT_EQ(lookup("i", 2, "main"), "1");
  lookup("c", 2, "main", kTableKeyNotFound);
  lookup("u", 2, "main", kTableKeyNotFound);
  EXPECT_EQ(lookup("u", 2, "MAIN"), "1");
}

TEST_F(LookupTest, UnsortedTablesAreScannedAndSearchModeTwoForcesAScan) {
  ASSERT_EQ(load("n", "\\FORMAT\\ SORT=N\nzz 1\naa 2\nmm 3\n"), 0);
  EXPECT_EQ(lookup("n", 2, "aa"), "2");
  // SORT=S has the file order taken as sorted. A binary search for ZZ that probes AA, MM or BB
  // goes on to later rows, so it cannot reach ZZ in row 1; the scan visits it.
  ASSERT_EQ(load("s", "\\FORMAT\\ SORT=S\nzz 1\naa 2\nmm 3\nbb 4\n"), 0);
  lookup("s", 2, "zz", kTableKeyNotFound);
  EXPECT_EQ(lookup("s", 2, "zz", 0, kSearchScan), "1");
}

TEST_F(LookupTest, FarKeyGivesNoResults) {
  ASSERT_EQ(load("t", "QQQ\nWWW\n"), 0);
  char out[10];
  float score;
  EXPECT_EQ(tblNextResult(registry, "t", out, sizeof out, &score), kTableNoResult);
  EXPECT_EQ(proximity("t", "ABCDEF", 0, 0), Keys{});
}

// Against SMITH the scores are 900 for SMITH, 780 for SMITX and SMITY (240 + 240 + 300) and 740
// for SMYTHE (200 + 240 + 300). SMYTHE is the first row yet comes last, and the tie at 780 is
// settled by row number.
TEST_F(LookupTest, ResultsComeBestFirstAndEqualScoresInRowOrder) {
  ASSERT_EQ(load("t", "\\FORMAT\\ SORT=N\nSMYTHE\nSMITX\nSMITH\nSMITY\nJONES\n"), 0);
  EXPECT_EQ(proximity("t", "SMITH", 0, 0), (Keys{"SMITH", "SMITX", "SMITY", "SMYTHE"}));
}

// A threshold below 1 stands for 700, so 0.99 still drops MXXN at 600, while 1.0 is taken
// literally and lets it in. The limit is inclusive: at 900 the exact match stays and MAINS, at
// 840, goes.
TEST_F(LookupTest, ThresholdDefaultsToSevenHundred) {
  ASSERT_EQ(load("t", "MAIN\nMAINS\nMXXN\n"), 0);
  EXPECT_EQ(tblScore("MXXN", "MAIN", 'C', 0), 600.0f);
  EXPECT_EQ(proximity("t", "MAIN", 0, 0), (Keys{"MAIN", "MAINS"}));
  EXPECT_EQ(proximity("t", "MAIN", 0.99f, 0), (Keys{"MAIN", "MAINS"}));
  EXPECT_EQ(proximity("t", "MAIN", 1.0f, 0), (Keys{"MAIN", "MAINS", "MXXN"}));
  EXPECT_EQ(proximity("t", "MAIN", 900.0f, 0), (Keys{"MAIN"}));
}

TEST_F(LookupTest, OnlyTheTwoHundredBestAreKept) {
  std::string body = "\\FORMAT\\ SORT=N\n";
  for (int i = 0; i < 150; ++i) body += "SMITH\n";
  for (int i = 0; i < 100; ++i) body += "SMYTH\n";
  body += "SMITH\n";
  ASSERT_EQ(load("t", body), 0);
  Keys keys = proximity("t", "SMITH", 0, 0);
  ASSERT_EQ(keys.size(), 200u);
  EXPECT_EQ(keys[150], "SMITH");
  EXPECT_EQ(keys[151], "SMYTH");
  // Rows count from 0 here. The SMITH added last, row 250, ranks behind the 150 others; the 49
  // places left go to SMYTH rows 150 to 198, so index i holds row i - 1.
  const LookupTable *t = table("t");
  EXPECT_EQ(t->results[150].row, 250);
  for (int i = 151; i < 200; ++i) EXPECT_EQ(t->results[i].row, i - 1) << i;
}

TEST_F(LookupTest, PositiveWindowWidensWhileRowsAgree) {
  // The threshold of 1 lets in a row that shares a single letter, so what is missing was cut by
  // the window. Window 2 takes the rows beginning AB plus one neighbour on each side; AAA would
  // score 500 but lies further out.
  ASSERT_EQ(load("t", "AAA\nAAB\nABA\nABB\nABC\nABD\nABE\nACA\nACB\nBAA\n"), 0);
  Keys keys = proximity("t", "ABC", 1.0f, 2);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
            (std::set<std::string>{"AAB", "ABA", "ABB", "ABC", "ABD", "ABE", "ACA"}));
  keys = proximity("t", "AAA", 1.0f, 2);  // at the first row
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
            (std::set<std::string>{"AAA", "AAB", "ABA", "ABB"}));
  keys = proximity("t", "BAA", 1.0f, 3);  // at the last row
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
            (std::set<std::string>{"ACA", "ACB", "BAA"}));
}

TEST_F(LookupTest, PrefixAgreementStopsAtTheRowKeyLength) {
  ASSERT_EQ(load("t", "A\nB\nC\nM\nMA\nMAI\nMAIN\nMB\nX\nY\n"), 0);
  Keys keys = proximity("t", "MAIN", 1.0f, 3, kComparePrefix);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
            (std::set<std::string>{"M", "MA", "MAI", "MAIN", "MB"}));
}

TEST_F(LookupTest, NegativeWindowTakesRowsAroundTheKey) {
  // A negative window is a total width, halved for each side: -5 takes two rows before and two
  // after ABC, and -2 takes one on each side, three rows in all.
  ASSERT_EQ(load("t", "AAA\nAAB\nABA\nABB\nABC\nABD\nABE\nACA\nACB\nBAA\n"), 0);
  Keys keys = proximity("t", "ABC", 1.0f, -5);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
            (std::set<std::string>{"ABA", "ABB", "ABC", "ABD", "ABE"}));
  keys = proximity("t", "ABBZ", 1.0f, -2);  // absent: around the last row probed
  EXPECT_EQ(keys.size(), 3u);
}

// COMPARE=O scoring looks at the case of the search text when it picks confusions, so the key must
// reach it unchanged. Equal letters still match across case, hence 900 for smith.
TEST_F(LookupTest, KeyIsUpperCasedInPlaceOnlyForPlainScoring) {
  ASSERT_EQ(load("i", "SMITH\n", 'I'), 0);
  ASSERT_EQ(load("o", "\\FORMAT\\ COMPARE=O\nSMITH\n"), 0);
  char key[] = "smith";
  ASSERT_EQ(tblProximity(registry, "i", key, 0, 1, kCompareWhole), 0);
  EXPECT_STREQ(key, "SMITH");
  char other[] = "smith";
  ASSERT_EQ(tblProximity(registry, "o", other, 0, 1, kCompareWhole), 0);
  EXPECT_STREQ(other, "smith");
  char out[10];
  float score = 0;
  ASSERT_EQ(tblNextResult(registry, "o", out, sizeof out, &score), 0);
  EXPECT_EQ(score, 900.0f);
}

TEST_F(LookupTest, BadArgumentsKeepEarlierResults) {
  ASSERT_EQ(load("t", "SMITH\nSMYTH\n"), 0);
  char key[] = "SMITH";
  ASSERT_EQ(tblProximity(registry, "t", key, 0, 0, kCompareWhole), 0);
  // Both rejected calls, with an empty key and with compare type 3, must leave the list and its
  // read position alone: SMITH (900) and SMYTH (780) can still be read afterwards.
  char empty[] = "";
  EXPECT_EQ(tblProximity(registry, "t", empty, 0, 0, kCompareWhole), kTableBadArgument);
  EXPECT_EQ(tblProximity(registry, "t", key, 0, 0, 3), kTableBadArgument);
  char out[10];
  float score;
  EXPECT_EQ(tblNextResult(registry, "t", out, sizeof out, &score), 0);
  EXPECT_STREQ(out, "SMITH");
  EXPECT_EQ(tblNextResult(registry, "t", out, sizeof out, &score), 0);
  EXPECT_EQ(tblNextResult(registry, "t", out, sizeof out, &score), kTableNoResult);
  EXPECT_EQ(tblNextResult(registry, "t", out, sizeof out, &score), kTableNoResult);
}

TEST_F(LookupTest, ResultListThatCannotBeAllocatedGivesThree) {
  ASSERT_EQ(load("t", "SMITH\n"), 0);
  char key[] = "SMITH";
  {
    // The inner block ends the failing allocator before the checks that follow, which must find no
    // results rather than a half-built list.
    FaultyMemory memory(0);
    EXPECT_EQ(tblProximity(registry, "t", key, 0, 0, kCompareWhole), kTableNoMemory);
  }
  EXPECT_EQ(table("t")->resultState, kResultsNone);
  char out[10];
  float score;
  EXPECT_EQ(tblNextResult(registry, "t", out, sizeof out, &score), kTableNoResult);
}

TEST_F(LookupTest, ResultListSearchMemoAndKeyIndexAreAllocatedOnceAndLookupsAllocateNothingElse) {
  std::string path = dir.write("t.txt", "SMITH\nSMYTH\n");
  FaultyMemory memory;
  // The registry is made while the counter runs, so that its own blocks are counted too and
  // liveBlocks must be back at 0 after tblFreeAll.
  TableRegistry *fresh = nullptr;
  ASSERT_EQ(tblCreateRegistry(&fresh), 0);
  ASSERT_EQ(tblLoad(fresh, "t", path.c_str(), 'I'), 0);
  long loaded = memory.calls();
  char key[] = "SMITH";
  char out[10];
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tblProximity(fresh, "t", key, 0, 1, kCompareWhole), 0);
    EXPECT_EQ(tblLookup(fresh, "t", 1, key, out, sizeof out, 0), 0);
  }
  EXPECT_EQ(memory.calls(), loaded + 3);
  tblFreeAll(fresh);
  EXPECT_EQ(memory.liveBlocks(), 0);
}

// A table remembers its proximity searches: every search, made again
// among many others (more than the memo holds, with keys that differ only
// in case, long keys and searches with long result lists among them),
// gives exactly the results and scores of the same search in a table that
// has searched nothing before.
TEST_F(LookupTest, RepeatedSearchesGiveTheResultsOfAFirstSearch) {
  struct Search {
    std::string key;
    float threshold;
    int16_t window;
    int16_t compareType;
  };
  // A fixed seed and plain remainders instead of library distributions give the same rows and
  // searches on each platform, and a braced list is evaluated left to right, so a failing search
  // number can be reproduced.
  std::mt19937 random(11);
  auto word = [&random](size_t length) {
    std::string text(length, ' ');
    for (char &c : text) c = static_cast<char>("ABCDEHMNRST"[random() % 11]);
    return text;
  };
  std::string rows;
  for (int n = 0; n < 300; ++n) rows += word(3 + random() % 6) + " X S\n";
  for (const char caseMode : {'I', 'C'}) {
    std::string path = dir.write("memo.txt", rows);
    std::vector<Search> searches;
    const float thresholds[] = {0.0f, 600.0f, 850.0f};
    const int16_t windows[] = {0, 1, 2, -6};
    for (int n = 0; n < 1500; ++n) {
      std::string key = n % 50 == 0 ? word(40) : word(2 + random() % 8);
      if (n % 7 == 0) key[0] = static_cast<char>(std::tolower(key[0]));
      searches.push_back({key, thresholds[random() % 3], windows[random() % 4],
                          static_cast<int16_t>(random() % 3)});
    }
    auto resultsOf = [](TableRegistry *in, const Search &search) {
      std::string key = search.key, results;
      EXPECT_EQ(tblProximity(in, "m", key.data(), search.threshold, search.window, search.compareType), 0);
      // The key is added after the search, so a difference in upper-casing it in place shows up as
      // well as one in rows, order or scores.
      results = key + ":";
      char out[kTableRowTextSize];
      float score;
      while (tblNextResult(in, "m", out, sizeof out, &score) == 0) results += std::string(out) + "=" + std::to_string(score) + " ";
      return results;
    };
    std::vector<std::string> first;
    for (const Search &search : searches) {
      TableRegistry *fresh = nullptr;
      ASSERT_EQ(tblCreateRegistry(&fresh), 0);
      ASSERT_EQ(tblLoad(fresh, "m", path.c_str(), caseMode), 0);
      first.push_back(resultsOf(fresh, search));
      tblFreeAll(fresh);
    }
    ASSERT_EQ(tblLoad(registry, "m", path.c_str(), caseMode), 0);
    for (int round = 0; round < 3; ++round) {
      for (size_t n = 0; n < searches.size(); ++n) {
        // The middle round runs backwards: search 1499 ends round 0 and opens round 1, so it is
        // repeated at once, while search 0 waits until all the others have run twice more.
        size_t i = round == 1 ? searches.size() - 1 - n : n;
        ASSERT_EQ(first[i], resultsOf(registry, searches[i])) << "case mode " << caseMode << ", search " << i;
      }
    }
    ASSERT_EQ(tblUnload(registry, "m"), 0);
  }
}

// The key index of a sorted table finds the row that the binary search
// finds, duplicate keys included; a table whose index cannot be built
// searches as before.
TEST_F(LookupTest, KeyIndexFindsTheRowOfTheBinarySearch) {
  std::string content;
  // The 200 rows share at most 115 keys, letters A to W with digits 0 to 4, so duplicates are
  // certain: n = 23 and n = 69 both give A1. Column 2 holds n, which shows which of the equal rows
  // was found.
  for (int n = 0; n < 200; ++n) content += std::string(1, static_cast<char>('A' + n % 23)) + std::to_string(n % 17 % 5) + " " + std::to_string(n) + "\n";
  ASSERT_EQ(load("dup", content), 0);
  std::vector<std::string> keys = {"Z9", "", "a0"};
  for (char c = 'A'; c <= 'Z'; ++c)
    for (char d = '0'; d <= '5'; ++d) keys.push_back(std::string(1, c) + d);
  std::vector<std::string> searched;
  {
    // With allocation failing the index stays null and these lookups use the binary search; the
    // same keys looked up after the block, with memory back, must give the same text.
    FaultyMemory memory(0);
    for (const std::string &key : keys)
      searched.push_back(lookup("dup", 0, key.c_str(), key.empty() ? kTableBadArgument : -1));
    EXPECT_EQ(table("dup")->keyIndex, nullptr);
  }
  for (size_t n = 0; n < keys.size(); ++n)
    EXPECT_EQ(searched[n], lookup("dup", 0, keys[n].c_str(), -1)) << keys[n];
  EXPECT_NE(table("dup")->keyIndex, nullptr);
}

TEST_F(LookupTest, LookupsResolveAndLoadTheirTable) {
  EXPECT_EQ(lookup("absent", 1, "x", kTableCannotOpen), "untouched");
  char key[] = "x";
  EXPECT_EQ(tblProximity(registry, "absent", key, 0, 0, 0), kTableCannotOpen);
}

// With m matched letters and t swapped pairs the plain cases follow 300 * m / table length + 300 *
// m / search length + 300 * (m - t) / m. MARTHA and MARHTA give 300 + 300 + 250 = 850, MAI and
// MAIN 300 + 225 + 300 = 825. Prefix and suffix comparing cut MAINST to the row's length first.
TEST(Comparator, Scores) {
  struct Case {
    const char *table;
    const char *search;
    char mode;
    int16_t compare;
    float score;
  } cases[] = {
      {"Martha", "mARTHA", 'C', 0, 900.0f},
      {"MARTHA", "MARHTA", 'C', 0, 850.0f},
      {"ABC", "XYZ", 'C', 0, 0.0f},
      {"", "", 'C', 0, 900.0f},
      {"", "A", 'C', 0, 0.0f},
      {"A", "", 'O', 0, 0.0f},
      {"MAI", "MAIN", 'C', 0, 825.0f},
      {"MAI", "MAINST", 'C', kComparePrefix, 900.0f},
      {"ST", "MAINST", 'C', kCompareSuffix, 900.0f},
      {"STOP", "5TOP", 'C', 0, 750.0f},
      {"AB", "XY", 'O', 0, 0.0f},
  };
  for (const Case &c : cases)
    EXPECT_FLOAT_EQ(tblScore(c.table, c.search, c.mode, c.compare), c.score)
        << c.table << " " << c.search << " " << c.mode << c.compare;
}

// A confused pair adds a fraction of a match: STOP and 5TOP count 3 + 0.286 letters, about 793
// instead of the plain 750.
TEST(Comparator, ConfusionsGiveWeightsByPlace) {
  EXPECT_NEAR(tblScore("STOP", "5TOP", 'O', 0), 300 * 3.286 / 4 * 2 + 300, 0.01);
  // O is the first thing a 0 may stand for; the row goes by the search text.
  EXPECT_NEAR(tblScore("BOX", "B0X", 'O', 0), 300 * 2.857 / 3 * 2 + 300, 0.01);
  // The row is chosen without upper-casing: 'd' may stand for c, 'D' may not.
  EXPECT_NEAR(tblScore("XC", "Xd", 'O', 0), 300 * 1.714 / 2 * 2 + 300, 0.01);
  EXPECT_FLOAT_EQ(tblScore("XC", "XD", 'O', 0), tblScore("XC", "XD", 'C', 0));
  // A confusion is only looked for within the match distance.
  EXPECT_FLOAT_EQ(tblScore("SXXXX", "XXXX5", 'O', 0), 780.0f);
}

TEST(Comparator, MatchDistanceGrowsWithTheLongerText) {
  // The window reaches w places back and w - 1 places ahead: an 'A' three
  // places back matches only once the longer text has 11 characters.
  EXPECT_FLOAT_EQ(tblScore("YYYAYYYYYY", "AXXXXXXXXX", 'C', 0), 0.0f);
  EXPECT_GT(tblScore("YYYAYYYYYYY", "AXXXXXXXXXX", 'C', 0), 0.0f);
  EXPECT_GT(tblScore("YYAY", "AXXX", 'C', 0), 0.0f);
  // The score is not symmetric: with the texts swapped the A lies two places ahead, where only one
  // is allowed, so table text and search text must keep their order.
  EXPECT_FLOAT_EQ(tblScore("AXXX", "YYAY", 'C', 0), 0.0f);
}

TEST(Comparator, LongTextsAreCutTo255) {
  std::string a(300, 'a');
  std::string b = a;
  // Position 280 lies beyond the 255 characters compared, so the differing letter does not lower
  // the score.
  b[280] = 'b';
  EXPECT_FLOAT_EQ(tblScore(a.c_str(), b.c_str(), 'C', 0), 900.0f);
}

}  // namespace
}  // namespace vorn::testing
