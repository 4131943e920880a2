// SOUNDEX codes, character ranges and the leading or trailing runs that
// action sources take, and the texts of the return codes.
#include <gtest/gtest.h>

#include <string>

#include "standardizer/runtime/codes.h"
#include "standardizer/runtime/soundex.h"
#include "standardizer/runtime/text_range.h"
#include "support/console.h"

namespace vorn {
namespace {

// Checks expected results against the text helpers one call at a time: each test hands over a text
// and a buffer, then compares what comes back. Range tests look at three things together: the
// returned flag, the buffer and the console message. The capture object must exist before the call
// whose message is checked. This wrapper copies the code out of its local buffer, so cases can
// compare strings.
std::string soundex(const char *text) {
  char code[kSoundexSize];
  soundexCode(text, code);
  return code;
}

// The codes differ from common SOUNDEX tables: H separates equal codes, so S and C in ASHCRAFT
// both count and give A226. Adjacent equal codes merge, as C, K and S do in JACKSON. Digits are
// kept, and lower-case letters after the first add nothing.
TEST(Soundex, CodesOfNamesAndDigits) {
  struct Case {
    const char *text;
    const char *code;
  } cases[] = {
      {"ROBERT", "R163"},   {"RUPERT", "R163"},  {"  ASHCRAFT", "A226"},
      {"TYMCZAK", "T522"},  {"PFISTER", "P236"}, {"LEE", "L000"},
      {"12AB", "12AB"},     {"A12", "A120"},     {"B 4 5", "B450"},
      {"", "0000"},         {"   ", "0000"},     {"smith", "s000"},
      {"JACKSON", "J250"},  {"BOBBY", "B100"},
  };
  for (const Case &c : cases) EXPECT_EQ(soundex(c.text), c.code) << c.text;
}

struct RangeCase {
  const char *text;
  int32_t from;
  int32_t to;
  const char *taken;
};

// Positions count from 1 and include both ends; -1 is the last character. An end outside the text
// is clamped: -9 to -4 in ABCDE becomes 1 to 2, giving AB.
TEST(TextRange, TakesPositionsFromStartAndEnd) {
  RangeCase cases[] = {
      {"ABCDE", 2, 4, "BCD"}, {"ABCDE", -3, -1, "CDE"}, {"ABCDE", 2, -1, "BCDE"},
      {"ABCDE", 4, 9, "DE"},  {"ABCDE", 7, 9, ""},      {"ABCDE", -9, -4, "AB"},
      {"", 1, 3, ""},         {"ABCDE", 1, -6, ""},
  };
  for (const RangeCase &c : cases) {
    // The old content shows that an empty range still clears the buffer.
    char out[32] = "old";
    EXPECT_TRUE(takeRange(c.text, c.from, c.to, RangeSource::kOperandText, out, sizeof out));
    EXPECT_STREQ(out, c.taken) << c.text << " " << c.from << ":" << c.to;
  }
}

TEST(TextRange, RefusesRangesBeyondTheSourceLimits) {
  std::string longText(300, 'X');
  struct Limit {
    RangeSource source;
    int32_t to;
    const char *message;
  } limits[] = {
      {RangeSource::kOperandText, 200, "Invalid user-supplied range detected - continuing...\n"},
      {RangeSource::kAbbreviation, 26, "Invalid user-supplied range detected - continuing...\n"},
      {RangeSource::kUserVariable, 1024, "Invalid user-specified range - continuing...\n"},
  };
  for (const Limit &limit : limits) {
    testing::ConsoleCapture console;
    char out[8] = "old";
    // One below the limit is accepted silently; the limit itself is refused.
    EXPECT_TRUE(takeRange("ABC", 1, limit.to - 1, limit.source, out, sizeof out));
    EXPECT_EQ(console.text(), "");
    EXPECT_FALSE(takeRange("ABC", 1, limit.to, limit.source, out, sizeof out));
    EXPECT_STREQ(out, "ABC");
    EXPECT_EQ(console.text(), limit.message);
  }
  testing::ConsoleCapture console;
  char out[300] = "old";
  // In 300 characters, -173 is position 128 and -172 is 129, so 128 is the longest piece taken
  // here.
  EXPECT_TRUE(takeRange(longText.c_str(), 1, -173, RangeSource::kOperandText, out, sizeof out));
  EXPECT_EQ(std::string(out).size(), 128u);
  EXPECT_FALSE(takeRange(longText.c_str(), 1, -172, RangeSource::kOperandText, out, sizeof out));
  EXPECT_EQ(console.text(), "Invalid user-specified range - continuing...\n");
}

TEST(TextRange, CutsToTheOutputBuffer) {
  char out[4];
  EXPECT_TRUE(takeRange("ABCDEFG", 1, 7, RangeSource::kOperandText, out, sizeof out));
  EXPECT_STREQ(out, "ABC");
}

TEST(TextRuns, LeadingAndTrailingDigitsAndLetters) {
  char out[32];
  leadingDigits("12A MAIN", out, sizeof out);
  EXPECT_STREQ(out, "12");
  trailingLetters("12A MAIN", out, sizeof out);
  EXPECT_STREQ(out, "MAIN");
  trailingLetters("12AMAIN", out, sizeof out);
  EXPECT_STREQ(out, "AMAIN");
  // The byte C9 counts as a letter.
  leadingLetters("\xC9TAGE2", out, sizeof out);
  EXPECT_STREQ(out, "\xC9TAGE");
  trailingDigits("APT 4B", out, sizeof out);
  // A trailing run must touch the end, so the B hides the 4.
  EXPECT_STREQ(out, "");
  trailingDigits("UNIT 12", out, sizeof out);
  EXPECT_STREQ(out, "12");
  leadingDigits("", out, sizeof out);
  EXPECT_STREQ(out, "");
}

TEST(StanCodes, TextsOfTheTable) {
  EXPECT_STREQ(stanCodeText(0), "");
  EXPECT_STREQ(stanCodeText(4), "Return code undefined");
  EXPECT_STREQ(stanCodeText(11), "\n - end input -\n");
  EXPECT_STREQ(stanCodeText(35), "malloc failure in buildOutputKeys");
  // 35 has a text; 36 and negative numbers get the fallback.
  EXPECT_STREQ(stanCodeText(36), "Return code undefined");
  EXPECT_STREQ(stanCodeText(-1), "Return code undefined");
}

}  // namespace
}  // namespace vorn
