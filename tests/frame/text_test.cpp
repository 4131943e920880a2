// The string helpers and the alphabetic test.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "frame/text.h"

namespace {

using namespace vorn;

// The string helpers are run on short literals chosen for their edges: empty text, blanks alone,
// full buffers, bytes above 0x7F. Most of them edit the caller's buffer in place, so the tests
// hand them writable arrays and then compare what is left. Here the by-value parameter is that
// buffer, and returning it through c_str() ends the result at the new terminator, which drops the
// bytes the trim left behind it.
std::string trimmed(std::string text) {
  strTrim(text.data());
  return text.c_str();
}

TEST(Text, Trim) {
  EXPECT_EQ(trimmed("   ab  c  "), "ab  c");
  EXPECT_EQ(trimmed("    "), "");
  EXPECT_EQ(trimmed(""), "");
  EXPECT_EQ(trimmed("\tx\t"), "\tx\t");
  EXPECT_EQ(trimmed("ab  "), "ab");
  EXPECT_EQ(trimmed("  ab"), "ab");
  EXPECT_EQ(trimmed("x"), "x");
}

TEST(Text, CopyCutsToTheBufferAndAlwaysTerminates) {
  // The size counts the terminator, and the result is the length copied, not the length of the
  // source: "abcd" into 4 bytes gives "abc" and 3.
  struct Case {
    const char *source;
    size_t size;
    const char *copied;
  } cases[] = {{"abc", 8, "abc"}, {"abc", 4, "abc"}, {"abcd", 4, "abc"}, {"abc", 1, ""}, {"", 4, ""}};
  for (const Case &c : cases) {
    char buffer[8] = "zzzzzzz";
    EXPECT_EQ(copyText(buffer, c.size, c.source), std::strlen(c.copied)) << c.source << " " << c.size;
    EXPECT_STREQ(buffer, c.copied) << c.source << " " << c.size;
  }
  char untouched[2] = "z";
  // With size 0 there is no room even for a terminator, so the buffer must keep its old text.
  EXPECT_EQ(copyText(untouched, 0, "abc"), 0u);
  EXPECT_STREQ(untouched, "z");
}

// Every length up to a few words: the bytes in range change and not one
// byte beside them.
TEST(Text, ShortCopyAndBlankFill) {
  constexpr size_t kMost = 40;
  char source[kMost];
  for (size_t i = 0; i < kMost; ++i) source[i] = static_cast<char>('a' + i % 26);
  for (size_t length = 0; length <= kMost; ++length) {
    // The two extra bytes are guards, one before the range and at least one after it. At length 40
    // the range is bytes 1 to 40, and bytes 0 and 41 must still be '#'.
    char copied[kMost + 2];
    char filled[kMost + 2];
    std::memset(copied, '#', sizeof copied);
    std::memset(filled, '#', sizeof filled);
    copyShort(copied + 1, source, length);
    fillBlanks(filled + 1, length);
    for (size_t i = 0; i < sizeof copied; ++i) {
      bool inside = i >= 1 && i <= length;
      EXPECT_EQ(copied[i], inside ? source[i - 1] : '#') << length << " " << i;
      EXPECT_EQ(filled[i], inside ? ' ' : '#') << length << " " << i;
    }
  }
}

TEST(Text, CutTrim) {
  char buffer[] = "ab  cd";
  // The cut at 4 leaves "ab" and two blanks, and the trim then takes the blanks.
  strCutTrim(buffer, 4);
  EXPECT_STREQ(buffer, "ab");
  char blanks[] = "    ";
  strCutTrim(blanks, 3);
  EXPECT_STREQ(blanks, "");
}

TEST(Text, CaseBlindComparison) {
  EXPECT_EQ(strCmpNoCase("abc", "ABD"), -1);
  // The result is a bare sign: the left-over 'c' against the end of the shorter text gives 1, not
  // the value of the byte.
  EXPECT_EQ(strCmpNoCase("abc", "ab"), 1);
  EXPECT_EQ(strCmpNoCase("ab", "abc"), -1);
  EXPECT_EQ(strCmpNoCase("MiXeD", "mixed"), 0);
  EXPECT_EQ(strNCmpNoCase("abcX", "ABCY", 3), 0);
  EXPECT_EQ(strNCmpNoCase("abcX", "ABCY", 4), -1);
  EXPECT_EQ(strNCmpNoCase("a", "b", 0), 0);
  EXPECT_EQ(strNCmpNoCase("a", "b", -5), 0);
  EXPECT_EQ(strCmpNoCase("\xE9", "A"), 1);  // bytes compare unsigned
}

TEST(Text, UpperAndReverse) {
  char text[] = "Main st. \xE9";
  EXPECT_STREQ(strUpper(text), "MAIN ST. \xE9");
  char odd[] = "abcde";
  EXPECT_STREQ(strReverse(odd), "edcba");
  char even[] = "ab";
  EXPECT_STREQ(strReverse(even), "ba");
  char empty[] = "";
  EXPECT_STREQ(strReverse(empty), "");
}

TEST(Text, AlphabeticTestKnowsEveryWindows1252Letter) {
  std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                        "\x83\x8A\x8C\x8E\x9A\x9C\x9E\x9F\xAA\xB5\xBA";
  // The range holds 64 bytes; without the multiplication sign 0xD7 and the division sign 0xF7, 62
  // letters remain, the last term of the count below.
  for (int c = 0xC0; c <= 0xFF; ++c)
    if (c != 0xD7 && c != 0xF7) letters += static_cast<char>(c);
  for (int locale = 0; locale < 2; ++locale) {
    std::setlocale(LC_ALL, locale == 0 ? "C" : "C.UTF-8");
    int count = 0;
    for (int c = 0; c < 256; ++c) {
      bool expected = letters.find(static_cast<char>(c)) != std::string::npos;
      EXPECT_EQ(isAlphaChar(c) != 0, expected) << "byte " << c;
      // Where char is signed, bytes from 0x80 up arrive as negative numbers, 0xE9 as -23, and must
      // get the same answer as their unsigned value.
      EXPECT_EQ(isAlphaChar(static_cast<char>(c)) != 0, expected) << "signed byte " << c;
      count += expected;
    }
    EXPECT_EQ(count, 52 + 11 + 62);
  }
  std::setlocale(LC_ALL, "C");
}

TEST(Text, ParseDecimal) {
  EXPECT_EQ(parseDecimal("0", 4), 0);
  // A leading zero does not mean octal. The second argument limits the digits, so five digits
  // against 4 give -1, as does anything that is not a digit.
  EXPECT_EQ(parseDecimal("0256", 4), 256);
  EXPECT_EQ(parseDecimal("12345", 4), -1);
  EXPECT_EQ(parseDecimal("", 4), -1);
  EXPECT_EQ(parseDecimal("5x", 4), -1);
  EXPECT_EQ(parseDecimal("-5", 4), -1);
}

TEST(Text, LineEnds) {
  char unix[] = "abc\n";
  char windows[] = "abc\r\n";
  char none[] = "abc";
  // A carriage return counts as part of a line end just before a newline; alone it stays in the
  // text.
  char lone[] = "abc\r";
  EXPECT_TRUE(cutLineEnd(unix));
  EXPECT_TRUE(cutLineEnd(windows));
  EXPECT_FALSE(cutLineEnd(none));
  EXPECT_FALSE(cutLineEnd(lone));
  EXPECT_STREQ(unix, "abc");
  EXPECT_STREQ(windows, "abc");
  EXPECT_STREQ(lone, "abc\r");
}

}  // namespace
