// Match control: candidate lists in blocks, matching a case against them,
// reading candidates back in list order, as the best and in order of
// weight, the limits of lists and results, and the family's codes.
#include <string>
#include <vector>

#include "matcher/codes.h"
#include "matcher_fixture.h"
#include "support/console.h"
#include "support/fault_injection.h"

namespace vorn::testing {
namespace {

using MatchControlTest = MatcherTest;

// Candidates: first name in columns 1-10, last name in 11-22.
constexpr const char *kNameRules =
    "VAR FIRST 1 10 S\nVAR LAST 11 12 S\n"
    "MATCH CHAR FN FIRST .9 .1\nMATCH CHAR LN LAST .8 .2\n";

// N followed by the number, built without the pattern that g++ 12 warns about wrongly.
std::string numbered(int n) {
  std::string name = "N";
  name += std::to_string(n);
  return name;
}

// The return code together with the outputs of one VORN_mtGetCand call, so a test can look at any
// of them from a single expression.
struct Got {
  int32_t code;
  std::string record;
  int16_t weight;
  char side;
  float position;
};

// The record is written straight into the string, so its 100 characters must exceed the record
// length plus the closing NUL; the lists here use at most 30. The starting '?' and -1 are no valid
// side or position and would show an output that was not stored. The code is returned, not
// checked, so callers may ask for failures.
Got getCand(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index) {
  Got got{0, std::string(100, '#'), 0, '?', -1.0f};
  got.code = VORN_mtGetCand(control, result, index, got.record.data(), &got.weight, &got.side, &got.position);
  // Cuts the string at the NUL that the call wrote. Without this the leftover '#' characters would
  // make every comparison fail.
  got.record = got.record.c_str();
  return got;
}

// A freed list stays with its control and is handed out again for the same record length. The old
// address is kept in a second variable because freeing sets the first to null. The list of length
// 30 is requested while the freed one is available, which shows that the length decides. Since
// addresses come back, a stale pointer may later name a live list.
TEST_F(MatchControlTest, ReleasedListIsTakenAgainEmpty) {
  VORN_CandidateList *first = makeList(22, {person("ANN", "LEE")});
  VORN_CandidateList *kept = first;
  EXPECT_EQ(VORN_mtFreeCands(control, &first), 0);
  EXPECT_EQ(first, nullptr);
  VORN_CandidateList *other = makeList(30, {});
  EXPECT_NE(other, kept) << "another record length gets a new list";
  VORN_CandidateList *again = makeList(22, {});
  EXPECT_EQ(again, kept);
  EXPECT_EQ(again->count, 0);
  EXPECT_EQ(VORN_mtFreeCands(control, &first), kMtBadList);
}

TEST_F(MatchControlTest, ListLimitsAndCodes) {
  // A value that is not null shows that a failing VORN_mtNewList clears its output. It is never
  // dereferenced.
  VORN_CandidateList *list = reinterpret_cast<VORN_CandidateList *>(0x1);
  EXPECT_EQ(VORN_mtNewList(nullptr, 10, &list), kMtBadControl);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(VORN_mtNewList(control, 0, &list), kMtBadRecordSize);
  EXPECT_EQ(VORN_mtNewList(control, -3, &list), kMtBadRecordSize);
  // A control gives out ten lists. The three refused calls before this took none of them, or the
  // tenth request would fail.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(VORN_mtNewList(control, 10, &list), 0);
  EXPECT_EQ(VORN_mtNewList(control, 10, &list), kMtTooManyHandles);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(VORN_mtNewCand(control, nullptr, "x"), kMtBadList);
  // The failed eleventh request left list null, so both arguments are bad here. The answer
  // kMtBadControl shows that the control is checked first.
  EXPECT_EQ(VORN_mtNewCand(nullptr, list, "x"), kMtBadControl);

  VORN_MatchControl *other = nullptr;
  ASSERT_EQ(VORN_mtInit(&other, context), 0);
  // This list is valid in itself, so the control has to look for it among its own lists and not
  // merely check what the pointer leads to.
  VORN_CandidateList *foreign = nullptr;
  ASSERT_EQ(VORN_mtNewList(other, 10, &foreign), 0);
  EXPECT_EQ(VORN_mtFreeCands(control, &foreign), kMtBadList) << "not one of that control's lists";
  EXPECT_EQ(VORN_mtClose(other), 0);
  EXPECT_EQ(VORN_mtClose(nullptr), kMtBadControl);
}

// Adds enough candidates for the list to need more blocks, then reads them back by number. The
// numbers jump back and forth and include neighbours such as 50 and 51 or 70 and 71, so finding a
// record must not depend on which one was read before.
TEST_F(MatchControlTest, CandidatesInLaterBlocksReadBackUnchanged) {
  ASSERT_EQ(load(kNameRules), 0);
  VORN_CandidateList *list = nullptr;
  ASSERT_EQ(VORN_mtNewList(control, 22, &list), 0);
  for (int n = 1; n <= 95; ++n) {
    ASSERT_EQ(VORN_mtNewCand(control, list, person(numbered(n), "L").c_str()), 0);
  }
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  for (int16_t n : {95, 51, 50, 71, 70, 1, 91, 72}) {
    EXPECT_EQ(getCand(control, result, n).record, person(numbered(n), "L")) << n;
  }
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);

  // The freed list is reused with one candidate. Its blocks may still hold the earlier 95 records,
  // but number 2 must be refused, as the count and not the old contents decides.
  EXPECT_EQ(VORN_mtFreeCands(control, &list), 0);
  list = makeList(22, {person("AGAIN", "L")});
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  EXPECT_EQ(getCand(control, result, 1).record, person("AGAIN", "L"));
  EXPECT_EQ(getCand(control, result, 2).code, kMtNoSuchCandidate);
}

TEST_F(MatchControlTest, AShortCandidateRecordIsFilledWithBlanks) {
  ASSERT_EQ(load(kNameRules), 0);
  setCase({{"FN", "ANN"}});
  // The length of 7 keeps the NUL inside the string. Reading stops there, so XYZ must not turn up
  // in the record, and the rest up to 22 characters becomes blank. Both candidates then get 316
  // for the first name and 0 for the missing last name.
  VORN_CandidateList *list = makeList(22, {"ANN", std::string("ANN\0XYZ", 7)});
  EXPECT_EQ(weights(list), (std::vector<int16_t>{316, 316})) << "blank last names are missing";
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  EXPECT_EQ(getCand(control, result, 2).record, person("ANN", ""));
}

// The totals are 116, 516, 516 and -516 in list order, so the order of weight is candidates 2, 3,
// 1, 4. The two equal records cannot be told apart by their text, which is why the test also looks
// into the entries of the result.
TEST_F(MatchControlTest, BestAndOrderOfWeight) {
  ASSERT_EQ(load(kNameRules), 0);
  setCase({{"FN", "ANN"}, {"LN", "LEE"}});
  VORN_CandidateList *list =
      makeList(22, {person("ANN", "KIM"), person("ANN", "LEE"), person("ANN", "LEE"), person("BOB", "KIM")});
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  std::vector<int16_t> totals;
  for (int16_t k = 1; k <= 4; ++k) totals.push_back(getCand(control, result, k).weight);
  EXPECT_EQ(totals, (std::vector<int16_t>{316 - 200, 316 + 200, 316 + 200, -316 - 200}));

  struct Place {
    int16_t index;
    const char *first;
    const char *last;
  };
  for (const Place &p : std::vector<Place>{{-1, "ANN", "LEE"}, {-2, "ANN", "LEE"}, {-3, "ANN", "KIM"},
                                           {-4, "BOB", "KIM"}}) {
    EXPECT_EQ(getCand(control, result, p.index).record, person(p.first, p.last)) << p.index;
  }
  EXPECT_EQ(getCand(control, result, -1).weight, 516);
  EXPECT_EQ(getCand(control, result, -4).weight, -516);
  // Both best and order hold candidate numbers from 1, unlike the places from 0 that
  // VORN_mtGetCandPos returns. The order is looked at after negative indexes have been asked for,
  // because such a request is what puts the candidates in order.
  EXPECT_EQ(result->best, 2);
  EXPECT_EQ(resultEntry(result, 1).order, 2) << "place 1 holds candidate 2";
  EXPECT_EQ(resultEntry(result, 2).order, 3);

  Got beyond = getCand(control, result, 5);
  EXPECT_EQ(beyond.code, kMtNoSuchCandidate);
  EXPECT_EQ(beyond.record, "") << "the out record is emptied first";
  EXPECT_EQ(getCand(control, result, -5).code, kMtNoSuchCandidate);
  EXPECT_EQ(getCand(control, result, 0).code, kMtBadRecordNumber);
  EXPECT_EQ(getCand(control, nullptr, 1).code, kMtBadResult);

  // These rules have no interval comparison, so side and position keep the values a candidate
  // starts with: a blank and 50.
  Got first = getCand(control, result, 1);
  EXPECT_EQ(first.side, ' ');
  EXPECT_FLOAT_EQ(first.position, 50.0f);
  // Ending sets the pointer to null, so ending twice is answered with a code and does no harm.
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(VORN_mtEndMatch(control, &result), kMtBadResult);
}

// Ranks enough candidates, in a scrambled order and with many ties, to exercise the sorting.
// Weight falls with the distance from 500, so 490 and 510 score the same.
TEST_F(MatchControlTest, HeapOrderOfManyCandidates) {
  ASSERT_EQ(load("VAR AGE 1 3 S\nMATCH PRORAT AG AGE .9 .1 300\n"), 0);
  setCase({{"AG", "500"}});
  std::vector<std::string> ages;
  // The ages run from 450 to 550. As 37 and 101 have no common factor, 101 steps visit each age
  // once, and 300 candidates give each age two or three times.
  for (int n = 0; n < 300; ++n) ages.push_back(std::to_string(500 + (n * 37) % 101 - 50));
  VORN_CandidateList *list = makeList(3, ages);
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  EXPECT_EQ(getCand(control, result, -2).code, 0) << "puts the candidates in order";
  int16_t previousWeight = INT16_MAX;
  int16_t previousNumber = 0;
  for (int16_t place = 1; place <= 300; ++place) {
    // The call with the negative index comes before the entry is read, and the same candidate is
    // then fetched by its list number to show that both ways lead to one weight.
    Got got = getCand(control, result, static_cast<int16_t>(-place));
    int16_t number = resultEntry(result, place).order;
    ASSERT_LE(got.weight, previousWeight) << place;
    // Sorting by weight alone would not promise this, so the candidate number has to decide
    // between equal weights.
    if (got.weight == previousWeight) {
      EXPECT_GT(number, previousNumber) << "equal weights in list order";
    }
    EXPECT_EQ(got.weight, getCand(control, result, number).weight);
    previousWeight = got.weight;
    previousNumber = number;
  }
}

TEST_F(MatchControlTest, EmptyListAndResultLimits) {
  ASSERT_EQ(load(kNameRules), 0);
  VORN_CandidateList *empty = makeList(22, {});
  VORN_MatchResult *result = nullptr;
  EXPECT_EQ(VORN_mtMatch(control, rules, empty, &result), kMtNoCandidates);
  ASSERT_NE(result, nullptr);
  // An empty result answers kMtNoCandidates for a real index, but 0 is still kMtBadRecordNumber,
  // so the index is tested for 0 before the count is looked at.
  EXPECT_EQ(getCand(control, result, 1).code, kMtNoCandidates);
  EXPECT_EQ(getCand(control, result, 0).code, kMtBadRecordNumber);

  VORN_CandidateList *list = makeList(30, {person("ANN", "LEE")});
  std::vector<VORN_MatchResult *> results;
  // Starts at 1 because the result of the empty list already holds one of the ten places. Nine
  // more fill them.
  for (int i = 1; i < 10; ++i) {
    VORN_MatchResult *more = nullptr;
    ASSERT_EQ(VORN_mtMatch(control, rules, list, &more), 0);
    results.push_back(more);
  }
  VORN_MatchResult *eleventh = nullptr;
  {
    // This capture hides the fixture's console within the braces, so the text searched is that of
    // the refused match alone.
    ConsoleCapture console;
    EXPECT_EQ(VORN_mtMatch(control, rules, list, &eleventh), kMtBadResult);
    EXPECT_NE(console.text().find("All 10 match results are in use"), std::string::npos) << console.text();
  }
  EXPECT_EQ(eleventh, nullptr);
  // Ending clears results[3], so the address is saved first. It is refused while ended and valid
  // again once the next match takes the same place, so a host must not keep old handles.
  VORN_MatchResult *reused = results[3];
  EXPECT_EQ(VORN_mtEndMatch(control, &results[3]), 0);
  EXPECT_EQ(getCand(control, reused, 1).code, kMtBadResult) << "an ended result";
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &eleventh), 0);
  EXPECT_EQ(eleventh, reused);

  // All ten results are in use again at this point, yet each call reports its bad argument. The
  // arguments are therefore checked before a free result is sought. The variable held the result
  // of the empty list until now, so the null at the end shows that a failing match clears it.
  EXPECT_EQ(VORN_mtMatch(nullptr, rules, list, &result), kMtBadControl);
  EXPECT_EQ(VORN_mtMatch(control, nullptr, list, &result), kMtBadRules);
  EXPECT_EQ(VORN_mtMatch(control, rules, nullptr, &result), kMtBadList);
  EXPECT_EQ(result, nullptr);
}

// Changing the case after a match leaves the result as it was, at 316 + 200 = 516. A new match
// sees the change: BOB gives -316, and the last name not set again is missing and adds 0. Had LEE
// stayed in the case, the total would be -116.
TEST_F(MatchControlTest, TheCaseIsCopiedWhenMatching) {
  ASSERT_EQ(load(kNameRules), 0);
  setCase({{"FN", "ANN"}, {"LN", "LEE"}});
  VORN_CandidateList *list = makeList(22, {person("ANN", "LEE")});
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  setCase({{"FN", "BOB"}});
  EXPECT_EQ(getCand(control, result, 1).weight, 516);
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
  EXPECT_EQ(weights(list), (std::vector<int16_t>{-316}));
}

// Rules hold offsets into the case record as the dictionary laid it out when they were loaded.
// With the dictionary gone or its record length changed those offsets no longer fit, so the match
// is refused before anything is read. A dictionary of the same name is not enough.
TEST_F(MatchControlTest, AChangedDictionaryIsRefused) {
  ASSERT_EQ(load(kNameRules), 0);
  VORN_CandidateList *list = makeList(22, {person("ANN", "LEE")});
  ASSERT_EQ(VORN_mkFree(context, "PERSON"), 0);
  VORN_MatchResult *result = nullptr;
  EXPECT_EQ(VORN_mtMatch(control, rules, list, &result), kMtInvalidMatchKey);
  std::string path = dir.write("short.dct", "FN c 10 s\n");
  ASSERT_EQ(VORN_mkDictLoad(context, "PERSON", "PERSON", path.c_str()), 0);
  EXPECT_EQ(VORN_mtMatch(control, rules, list, &result), kMtInvalidMatchKey) << "another record length";
  EXPECT_EQ(result, nullptr);
}

TEST_F(MatchControlTest, SideAndPositionComeFromTheIntervals) {
  ASSERT_EQ(load("VAR LLOW 1 2 S\nVAR LHIGH 3 2 S\nVAR RLOW 5 2 S\nVAR RHIGH 7 2 S\n"
                 "VAR LNAME 9 4 S\nVAR RNAME 13 4 S\n"
                 "MATCH D_INT HN LLOW LHIGH RLOW RHIGH .9 .1 ZERO_NUL\n"
                 "MATCH LR_CHAR FN LNAME RNAME .9 .1 BASED_PREV\n"),
            0)
      << console.text();
  setCase({{"HN", "13"}, {"FN", "ELM"}});
  // House number 13 falls to the right range 11-21 in the first record, to the left one in the
  // second where the ranges are exchanged, and to neither in the third. ELM then meets ELM on the
  // right for 632 and OAK on the left for 0. In the third it gets the middle weight 0 although
  // both names are ELM, and the position is 0 because 13 lies below the ranges.
  VORN_CandidateList *list = makeList(16, {"10201121OAK ELM ", "11211020OAK ELM ", "20304050ELM ELM "});
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  Got right = getCand(control, result, 1);
  EXPECT_EQ(right.side, 'R');
  EXPECT_FLOAT_EQ(right.position, 20.0f);
  EXPECT_EQ(right.weight, 632);
  Got left = getCand(control, result, 2);
  EXPECT_EQ(left.side, 'L');
  EXPECT_EQ(left.weight, 316 - 316);
  Got none = getCand(control, result, 3);
  EXPECT_EQ(none.side, ' ');
  EXPECT_FLOAT_EQ(none.position, 0.0f);
  EXPECT_EQ(none.weight, -316 + 0);
}

TEST_F(MatchControlTest, ArrayItemCountFromTheCandidate) {
  ASSERT_EQ(load("VAR COUNT 1 2 S\nARRAY_ADJ ITEMS 3 4 3 S COUNT\n"
                 "MATCH ARRAY CHAR AR 3 ITEMS .9 .1\n"),
            0)
      << console.text();
  setCase({{"AR", "OAK ELM ASH "}});
  // Columns 1 and 2 say how many of the three items count. A blank or the unreadable X1 leaves all
  // three in use, 1 restricts the array to ASH and 2 to the first two items. The divisor follows
  // the count, so each of these records reaches the full 316.
  VORN_CandidateList *list =
      makeList(14, {"  ASH OAK ELM ", " 1ASH OAK ELM ", " 2OAK ELM PINE", "X1OAK ELM ASH "});
  EXPECT_EQ(weights(list), (std::vector<int16_t>{316, 316, 316, 316}));
  // With a count of 2 just OAK pairs and the weight is 316 / 2 = 158; FIR is not looked at. A
  // count of 9 is more than the declared three and is ignored, so OAK and ELM pair out of three:
  // 632 / 3 = 210.
  list = makeList(15, {" 2OAK PINEFIR ", " 9FIR OAK ELM "});
  EXPECT_EQ(weights(list), (std::vector<int16_t>{316 / 2, 316 * 2 / 3}));
}

TEST_F(MatchControlTest, FailedAllocationsLeaveListsAndResultsUsable) {
  ASSERT_EQ(load(kNameRules), 0);
  setCase({{"FN", "ANN"}, {"LN", "LEE"}});
  // The control, list and result are created inside the sweep, so the allocations for them can
  // each be the one that fails. The rules and the case are prepared before it and are shared by
  // the runs.
  sweepAllocationFailures([&](long) {
    VORN_MatchControl *local = nullptr;
    if (VORN_mtInit(&local, context) != 0) {
      EXPECT_EQ(local, nullptr);
      return;
    }
    VORN_CandidateList *list = nullptr;
    int32_t code = VORN_mtNewList(local, 22, &list);
    // The loops and calls stop at the first code other than 0, so that code is the one checked
    // below. The 120 candidates make the list grow, which brings failures in the middle of filling
    // it into the sweep.
    for (int n = 0; code == 0 && n < 120; ++n) code = VORN_mtNewCand(local, list, person("ANN", "LEE").c_str());
    VORN_MatchResult *result = nullptr;
    if (code == 0) code = VORN_mtMatch(local, rules, list, &result);
    if (code == 0) {
      // The candidates are all alike, so the last in order of weight must also have 516. The
      // negative index makes this run put them in order too.
      EXPECT_EQ(getCand(local, result, -120).weight, 516);
    } else {
      EXPECT_EQ(code, kMtNoMemory);
      EXPECT_EQ(result, nullptr);
    }
    // Closing has to succeed after a failure at any earlier step, with the list partly filled or
    // never made.
    EXPECT_EQ(VORN_mtClose(local), 0);
  });
}

TEST(MatcherCodes, Texts) {
  // Has no starting value, so code 0 must write an empty text and may not simply leave the buffer
  // alone.
  char text[65];
  struct Text {
    int32_t code;
    const char *text;
  };
  // Code 30 lies just past the last known one and -1 before the first. Both get a fixed text, so
  // an unknown code still yields something to print.
  for (const Text &t : std::vector<Text>{{0, ""},
                                         {1, "No memory Available"},
                                         {14, "Invalid handle or maximum number of cases exceeded"},
                                         {27, "Record count file open failure"},
                                         {28, "The maximum number of candidates in a list has been exceeded"},
                                         {29, "The match definition or its field could not be found"},
                                         {30, "Return code undefined"},
                                         {-1, "Return code undefined"}}) {
    VORN_mtQueryCodeEnum(t.code, text);
    EXPECT_STREQ(text, t.text) << t.code;
  }
}

}  // namespace
}  // namespace vorn::testing
