// The comparison types on hand-made definitions: agreement, disagreement,
// interpolation, missing values, reverse definitions and the shared state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "matcher/comparisons.h"

namespace vorn {
namespace {

// The two weights differ in size so that the middle is 100 and not 0. A middle weight can then not
// be confused with a score that was left at zero.
constexpr int16_t kA = 400;
constexpr int16_t kD = -200;
constexpr int16_t kM = (kA + kD) / 2;

// Builds a definition without reading any rules, so a test sets just what its type needs. Giving
// param1 is not enough: paramCount says how many parameters are present and stays 0 unless it is
// passed. With missing type 'S' on both sides a blank value is missing and a zero is not.
MatchDefinition makeDefinition(int16_t type, float param1 = 0.0f, int16_t paramCount = 0) {
  MatchDefinition definition{};
  definition.type = type;
  definition.agreement = kA;
  definition.disagreement = kD;
  definition.middle = kM;
  definition.param1 = param1;
  definition.paramCount = paramCount;
  definition.keyMissingType = 'S';
  definition.variableMissingType = 'S';
  definition.countVariable = kNoVariable;
  return definition;
}

// The length is taken from the text as written, blanks at either end included. Ignoring trailing
// or leading blanks is thus left to the comparison under test.
Field field(const char *text, char missingType = 'S') {
  return Field{text, static_cast<int32_t>(std::strlen(text)), missingType};
}

// Scores one pair of values with a context of its own, so no side or position carries over from
// one case to the next. The arguments 1900 and 93 put the two-digit years 93 and 94 on opposite
// sides of the pivot, which the DATE6 cases depend on.
int16_t score(const MatchDefinition &definition, const char *caseValue, const char *candidate) {
  CompareContext context = startCandidate(1900, 93);
  return compareValues(definition.type, field(caseValue), field(candidate), definition, context).weight;
}

// W(x) = A + (D - A) * x / T, truncated toward zero.
int16_t between(int64_t x, int64_t t) { return static_cast<int16_t>(kA + (kD - kA) * x / t); }

struct Case {
  const char *name;
  MatchDefinition definition;
  const char *caseValue;
  const char *candidate;
  int16_t expected;
};

TEST(Comparisons, SingleFieldTypes) {
  // A reversed definition keeps its weights as they are and exchanges their use: equal values get
  // -200 and different ones 400. The missing weight is not affected.
  MatchDefinition reverseChar = makeDefinition(kChar);
  reverseChar.reverse = 1;
  // Symmetric weights put the middle at 0. The transposed MARTHA and MARHTA score 158, which is
  // 316 - 632 / 4, a quarter of the way from agreement to disagreement.
  MatchDefinition uncert = makeDefinition(kUncert, 700, 1);
  uncert.agreement = 316;
  uncert.disagreement = -316;
  uncert.middle = 0;
  // Of two parameters the first applies when the case is below the candidate, the second
  // otherwise. Case 15 against 10 uses 9, so T is 10 and the weight 400 - 600 * 5 / 10 = 100. Case
  // 10 against 12 uses 1, so T is 2, the difference has reached it and the weight is -200.
  MatchDefinition twoSided = makeDefinition(kProrat, 1, 2);
  twoSided.param2 = 9;
  // In the interpolated types T is the parameter plus 1, so a difference equal to the parameter
  // still scores above full disagreement. PRORAT with 4 gives 400, 280, 160 and -80 for
  // differences 0, 1, 2 and 4, and -200 from 5 on. The parameter loses its fraction first: 2.7
  // becomes 2, T is 3 and a difference of 2 gives 0. DELTA works in percent: 10 of 21 leaves 400 -
  // 285 = 115.
  const std::vector<Case> cases = {
      {"CHAR ignores trailing blanks", makeDefinition(kChar), "SMITH", "SMITH   ", kA},
      {"CHAR differs", makeDefinition(kChar), "SMITH", "SMYTH", kD},
      {"CHAR is case-sensitive", makeDefinition(kChar), "Smith", "SMITH", kD},
      {"CHAR blank case is missing", makeDefinition(kChar), "     ", "SMITH", kM},
      {"reverse CHAR equal", reverseChar, "SMITH", "SMITH", kD},
      {"reverse CHAR different", reverseChar, "SMITH", "JONES", kA},
      {"UNCERT transposition", uncert, "MARTHA", "MARHTA", 158},
      {"UNCERT equal after leading blanks", uncert, "  MARTHA", "MARTHA", 316},
      {"UNCERT no common letter", uncert, "ABC", "XYZ", -316},
      {"PREFIX shorter agrees", makeDefinition(kPrefix), "SMITH", "SMI", kA},
      {"PREFIX shorter differs", makeDefinition(kPrefix), "SMITH", "SMY", kD},
      {"CNT one position", makeDefinition(kCnt, 2, 1), "ABCD", "ABXD", between(1, 3)},
      {"CNT longer field differs", makeDefinition(kCnt, 1, 1), "ABCD", "ABCDEF", kD},
      {"NUM equal", makeDefinition(kNum), "0042", "42", kA},
      {"NUM different", makeDefinition(kNum), "42", "43", kD},
      {"NUM not numeric", makeDefinition(kNum), "42", "4X", kM},
      {"PRORAT 0", makeDefinition(kProrat, 4, 1), "10", "10", 400},
      {"PRORAT 1", makeDefinition(kProrat, 4, 1), "10", "11", 280},
      {"PRORAT 2", makeDefinition(kProrat, 4, 1), "10", "12", 160},
      {"PRORAT 4", makeDefinition(kProrat, 4, 1), "10", "14", -80},
      {"PRORAT 5", makeDefinition(kProrat, 4, 1), "10", "15", -200},
      {"PRORAT 2.7 accepts 2", makeDefinition(kProrat, 2.7f, 1), "10", "12", between(2, 3)},
      {"second parameter when case not below", twoSided, "15", "10", between(5, 10)},
      {"first parameter when case below", twoSided, "10", "12", kD},
      {"ABS 0 only equal", makeDefinition(kAbs, 0, 1), "7", "8", kD},
      {"ABS within", makeDefinition(kAbs, 3, 1), "7", "10", kA},
      {"TIME across midnight", makeDefinition(kTime, 30, 1), "2350", "0010", between(20, 31)},
      {"TIME difference", makeDefinition(kTime, 30, 1), "1200", "1245", kD},
      {"DELTA percent", makeDefinition(kDelta, 20, 1), "100", "110", static_cast<int16_t>(kA - 600 * 1000 / 2100)},
      {"DELTA zero", makeDefinition(kDelta, 20, 1), "0", "5", kD},
      {"DELTA negative", makeDefinition(kDelta, 20, 1), "-10", "-11", kD},
      {"DATE8 one day", makeDefinition(kDate8, 5, 1), "19990228", "19990301", between(1, 6)},
      {"DATE8 leap year", makeDefinition(kDate8, 5, 1), "20000228", "20000301", between(2, 6)},
      {"DATE8 across years", makeDefinition(kDate8, 5, 1), "19991231", "20000101", between(1, 6)},
      {"DATE6 pivot", makeDefinition(kDate6, 5, 1), "950101", "941231", between(1, 6)},
      {"DATE6 across the pivot", makeDefinition(kDate6, 5, 1), "931231", "940101", kD},
      {"DATE8 unreadable both", makeDefinition(kDate8, 5, 1), "1999AB01", "1999AB01", kM},
      {"DATE8 month 13", makeDefinition(kDate8, 5, 1), "19991301", "19991301", kM},
      {"DATE8 too short", makeDefinition(kDate8, 5, 1), "199901", "199901", kM},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(score(c.definition, c.caseValue, c.candidate), c.expected) << c.name;
  }
}

// Shows which values each missing type takes as missing: blanks for 'S', blanks or zeros for 'Z',
// nothing but nines for '9', none for 'X'. Type 'N' means a negative number and counts only where
// the comparison is numeric, so "-5" is missing for NUM and an ordinary text for CHAR.
TEST(Comparisons, MissingValueTypes) {
  struct Missing {
    char type;
    const char *value;
    int16_t comparison;
    bool missing;
  };
  const std::vector<Missing> cases = {
      {'S', "   ", kChar, true},   {'S', " 0 ", kChar, false}, {'Z', " 00", kChar, true},
      {'Z', "010", kChar, false},  {'9', "999", kChar, true},  {'9', "990", kChar, false},
      {'X', "   ", kChar, false},  {'N', "-5", kNum, true},    {'N', "-5", kChar, false},
      {'N', "5", kNum, false},
  };
  for (const Missing &c : cases) {
    MatchDefinition definition = makeDefinition(c.comparison);
    CompareContext context = startCandidate(1900, 93);
    // The candidate "123" is present under its type 'S', so a missing score here can come from the
    // case value alone.
    Score result = compareValues(c.comparison, field(c.value, c.type), field("123"), definition, context);
    EXPECT_EQ(result.missing == kCaseMissing, c.missing) << c.type << " '" << c.value << "'";
  }
}

// Two case fields and two candidate fields, each 20 characters wide and side by side. The records
// in the test must be built to exactly these widths, or the second number would start in the wrong
// column.
MatchDefinition fieldsDefinitionForExtremes() {
  MatchDefinition definition = makeDefinition(kDistance, 1e30f, 1);
  definition.keyLength = definition.keyLength2 = 20;
  definition.keyOffset2 = 20;
  definition.variables[0] = FieldPlace{0, 20};
  definition.variables[1] = FieldPlace{20, 20};
  return definition;
}

// The digits run well past what int64_t holds and 1e30 is far beyond any integer parameter, so
// both must be limited before integer arithmetic. Otherwise a difference could overflow and wrap
// round to a small value, which would look like agreement.
TEST(Comparisons, ExtremeValuesStayInRange) {
  const char *huge = "99999999999999999999999999";
  const char *negative = "-99999999999999999999999999";
  MatchDefinition wide = makeDefinition(kProrat, 1e30f, 1);
  EXPECT_EQ(score(wide, huge, negative), kD);
  EXPECT_EQ(score(makeDefinition(kTime, 1e30f, 1), huge, negative), kD);
  // Agreement here shows that the long value is limited to about the size of the 18-digit
  // candidate. Taken at its full size it would be millions of times larger and far outside 100
  // percent.
  EXPECT_EQ(score(makeDefinition(kDelta, 100, 1), huge, "999999999999999998"), kA);
  EXPECT_EQ(score(makeDefinition(kAbs, 1e30f, 1), huge, negative), kD);

  MatchDefinition distance = fieldsDefinitionForExtremes();
  std::string caseRecord = std::string(huge).substr(0, 20) + std::string(20, '9');
  // A sign and 19 nines fill one field of 20. Each coordinate then differs by an amount whose
  // square no longer fits in 64 bits, which the distance has to survive.
  std::string candidate = std::string("-") + std::string(19, '9') + std::string("-") + std::string(19, '9');
  CompareContext context = startCandidate(1900, 93);
  EXPECT_EQ(compareDefinition(distance, caseRecord.c_str(), candidate.c_str(), context).weight, kD);
}

// Sets one differing character behind the limit and then one before it. Position 1050 is not
// looked at, so both types agree. Position 1000 is, so CHAR disagrees outright, while UNCERT still
// scores above the middle for a single difference among 1024 characters.
TEST(Comparisons, ValuesAreComparedOverTheirFirst1024Characters) {
  std::string a(1100, 'A');
  std::string b = a;
  // Captures by reference, so each call sees the letters changed in b since the last one.
  auto compareLong = [&](int16_t type) {
    MatchDefinition definition = makeDefinition(type, 0, 1);
    definition.keyLength = 1100;
    definition.variables[0] = FieldPlace{0, 1100};
    CompareContext context = startCandidate(1900, 93);
    return compareDefinition(definition, a.c_str(), b.c_str(), context).weight;
  };
  b[1050] = 'B';
  EXPECT_EQ(compareLong(kChar), kA);
  EXPECT_EQ(compareLong(kUncert), kA);
  b[1000] = 'B';
  EXPECT_EQ(compareLong(kChar), kD);
  EXPECT_GT(compareLong(kUncert), kM);
}

// Records for the definitions that read several fields: the case field is
// at offset 0 of the case record; variable v at column 2v of the candidate.
struct Records {
  std::string caseRecord;
  std::string candidate;
};

// Lays out fields of two characters: case fields at offsets 0 and 2, and variables at 0, 2, 4 and
// 6. The first key offset stays at the 0 it got from makeDefinition.
MatchDefinition fieldsDefinition(int16_t type, int variables, int16_t mode = kModeNone) {
  MatchDefinition definition = makeDefinition(type);
  definition.mode = mode;
  definition.keyLength = 2;
  definition.keyOffset2 = 2;
  definition.keyLength2 = 2;
  for (int v = 0; v < variables; ++v) definition.variables[v] = FieldPlace{static_cast<int16_t>(2 * v), 2};
  return definition;
}

// Unlike score, this takes the caller's context and leaves the side and position in it. Tests can
// read them afterwards or pass them on to the next definition, as a real candidate does. The
// context must not be null.
int16_t compare(const MatchDefinition &definition, const Records &records, CompareContext *context) {
  return compareDefinition(definition, records.caseRecord.c_str(), records.candidate.c_str(), *context).weight;
}

TEST(Comparisons, IntervalsSetThePosition) {
  struct Interval {
    int16_t type;
    int16_t mode;
    Records records;
    int16_t expected;
    float position;
  };
  // The position is the share of the way from the first end to the second: 12 in 10-20 gives 20,
  // and in the reversed 20-10 it gives 80. With parity, 13 in 10-20 disagrees and gets 50. A
  // number outside gets 0 below and 100 above. An end that is blank, or 0 under ZERO_NUL, leaves
  // an interval of one number; if both are absent the interval is missing, with position 50. XX is
  // treated like an absent end, so 15 lies above 10.
  const std::vector<Interval> cases = {
      {kIntervalPar, kZeroNul, {"12", "1020"}, kA, 20.0f},
      {kIntervalPar, kZeroNul, {"13", "1020"}, kD, 50.0f},
      {kIntervalPar, kZeroNul, {"12", "2010"}, kA, 80.0f},
      {kIntervalNo, kZeroNul, {"13", "1020"}, kA, 30.0f},
      {kIntervalNo, kZeroNul, {" 5", "1020"}, kD, 0.0f},
      {kIntervalNo, kZeroNul, {"25", "1020"}, kD, 100.0f},
      {kIntervalNo, kZeroNul, {"15", "15 0"}, kA, 50.0f},
      {kIntervalNo, kZeroNul, {"15", " 0 0"}, kM, 50.0f},
      {kIntervalNo, kZeroNul, {" 0", "1020"}, kM, 50.0f},
      {kIntervalNo, kZeroVal, {" 0", " 020"}, kA, 0.0f},
      {kIntervalNo, kZeroVal, {"15", "15  "}, kA, 50.0f},
      {kIntervalNo, kZeroVal, {"15", "    "}, kM, 50.0f},
      {kIntervalNo, kZeroNul, {"15", "10XX"}, kD, 100.0f},
  };
  for (const Interval &c : cases) {
    MatchDefinition definition = fieldsDefinition(c.type, 2, c.mode);
    // Under type 'X' a blank variable is not missing by itself, so what an empty end means is left
    // to the interval comparison.
    definition.variableMissingType = 'X';
    CompareContext context = startCandidate(1900, 93);
    EXPECT_EQ(compare(definition, c.records, &context), c.expected)
        << c.records.caseRecord << " in " << c.records.candidate;
    EXPECT_FLOAT_EQ(context.position, c.position) << c.records.caseRecord << " in " << c.records.candidate;
  }
}

// The comparisons of one candidate talk to each other through the context: the double interval
// stores the side and the BASED_PREV comparison reads it. Number 13 is odd and falls to 11-21 on
// the right at (13 - 11) / 10, or 20 percent, so only the second name counts. The order of calls
// matters, since a left-right comparison made first finds no side.
TEST(Comparisons, DoubleIntervalDecidesTheSideForLeftRight) {
  MatchDefinition doubleInterval = fieldsDefinition(kDoubleInterval, 4, kZeroNul);
  MatchDefinition leftRight = fieldsDefinition(kLrChar, 2, kBasedPrev);
  CompareContext context = startCandidate(1900, 93);
  EXPECT_EQ(compare(doubleInterval, {"13", "10201121"}, &context), kA);
  EXPECT_EQ(context.side, kRightSide);
  EXPECT_FLOAT_EQ(context.position, 20.0f);
  EXPECT_EQ(compare(leftRight, {"AB", "XXAB"}, &context), kA);
  EXPECT_EQ(compare(leftRight, {"AB", "ABXX"}, &context), kD);

  // A new context forgets the right side. Without this the next comparisons would start from the
  // decision made for the previous candidate.
  context = startCandidate(1900, 93);
  EXPECT_EQ(compare(doubleInterval, {"12", "10201121"}, &context), kA);
  EXPECT_EQ(context.side, kLeftSide);
  EXPECT_EQ(compare(leftRight, {"AB", "ABXX"}, &context), kA);

  context = startCandidate(1900, 93);
  EXPECT_EQ(compare(leftRight, {"AB", "ABXX"}, &context), kM) << "no side decided";
  // EITHER needs no side: it agrees as soon as one of the two names does.
  MatchDefinition either = fieldsDefinition(kLrChar, 2, kEither);
  EXPECT_EQ(compare(either, {"AB", "XXAB"}, &context), kA);
}

TEST(Comparisons, TwoFieldTypes) {
  MatchDefinition distance = fieldsDefinition(kDistance, 2);
  distance.param1 = 10;
  distance.paramCount = 1;
  MatchDefinition overlap = fieldsDefinition(kIntToInt, 2);
  struct TwoFields {
    const MatchDefinition *definition;
    Records records;
    int16_t expected;
  };
  // From 0,0 to 3,4 the distance is 5, and with T = 10 + 1 the weight is 400 - 600 * 5 / 11 = 128.
  // To 20,20 it is about 28, past T. For the overlap, ends may be in either order: 20-10 is read
  // as 10-20 and does not reach 25-30. A 0 as second end leaves the single number 20, which lies
  // in 15-25, and two zeros make the interval missing.
  const std::vector<TwoFields> cases = {
      {&distance, {" 0 0", " 3 4"}, between(5, 11)},
      {&distance, {" 3 4", " 3 4"}, kA},
      {&distance, {" 0 0", "2020"}, kD},
      {&distance, {" 0 0", " 3XX"}, kM},
      {&overlap, {"1020", "1525"}, kA},
      {&overlap, {"2010", "2530"}, kD},
      {&overlap, {"20 0", "1525"}, kA},
      {&overlap, {" 0 0", "1525"}, kM},
  };
  for (const TwoFields &c : cases) {
    CompareContext context = startCandidate(1900, 93);
    EXPECT_EQ(compare(*c.definition, c.records, &context), c.expected)
        << c.records.caseRecord << " against " << c.records.candidate;
  }
}

// An ARRAY of CHAR items: case items of 2 characters in the case record,
// candidate items of 2 characters from column 0.
struct ArrayFixture {
  ItemTable table{};
  MatchDefinition definition = makeDefinition(kArray);

  // Both counts are given in items. The length of 2 is the same for case and candidate items, so
  // the strings in the tests can be read in pairs of letters.
  ArrayFixture(int16_t caseItems, int16_t candidateItems) {
    definition.elementType = kChar;
    definition.keyItemCount = caseItems;
    definition.keyItemLength = 2;
    definition.candidateItemCount = candidateItems;
    definition.variables[0] = FieldPlace{0, 2};
    // The definition points into the fixture that holds it. A copied fixture would still point to
    // the table of the first one.
    definition.items = &table;
    // Places are filled in for kMaxItems and not just for the declared items, so the table does
    // not limit a count. The limit has to come from candidateItemCount.
    for (int16_t i = 0; i < kMaxItems; ++i) {
      table.candidateBegin[i] = static_cast<int16_t>(2 * i);
      table.candidateLength[i] = 2;
    }
  }
  // Takes the context by value, so each call starts from the settings the test made and leaves
  // nothing behind for the next.
  int16_t compare(const char *caseRecord, const char *candidate, CompareContext context) const {
    return compareArray(definition, caseRecord, candidate, context).weight;
  }
};

// Each case item looks for its best partner anywhere in the candidate. The divisor is the number
// of items that could pair, which shrinks when case items are blank or the candidate declares
// fewer items.
TEST(Comparisons, ArrayPairsTheBestItems) {
  ArrayFixture three(3, 4);
  CompareContext context = startCandidate(1900, 93);
  EXPECT_EQ(three.compare("AABBCC", "CCXXAABB", context), kA) << "three pairs, divided by 3";
  // AA and CC find partners and BB does not. The unpaired item adds nothing but still counts in
  // the divisor: 800 / 3 = 266. Had its disagreement been added, the result would be 600 / 3 =
  // 200.
  EXPECT_EQ(three.compare("AABBCC", "CCXXYYAA", context), (kA + kA) / 3);
  EXPECT_EQ(three.compare("AABBCC", "XXYYZZWW", context), kD) << "no pair";
  EXPECT_EQ(three.compare("      ", "AABBCCDD", context), kM) << "every case item missing";
  EXPECT_EQ(three.compare("AA    ", "XXYYZZAA", context), kA) << "one present case item";

  // From here the candidate states how many of its items count. With 1 just AA is looked at and
  // the divisor drops to 1. With 0 there is nothing to compare, which is missing and no
  // disagreement. A count of 30 exceeds the declared 4, so all four items are used, and reading
  // stays within the 8 characters of the record.
  context.hasItemCount = true;
  context.itemCount = 1;
  EXPECT_EQ(three.compare("AABBCC", "AABBCCDD", context), kA) << "count 1: one item, divisor 1";
  context.itemCount = 0;
  EXPECT_EQ(three.compare("AABBCC", "AABBCCDD", context), kM) << "no candidate items";
  context.itemCount = 30;
  EXPECT_EQ(three.compare("AABBCC", "AABBXXXX", context), (kA + kA) / 3) << "count above declared ignored";
}

}  // namespace
}  // namespace vorn
