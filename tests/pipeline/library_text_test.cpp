// The text codec: characters to Windows-1252 (held ones as they are, others
// transliterated), invalid UTF-8 counted with its first place, and the exact
// way back.
#include "pipeline/text/library_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::pipeline {
namespace {

// Runs strings through the text codec in both directions and compares bytes as well as the counts
// of invalid input. The fixture's codec and report live for one test, so runs kept by the codec
// and the counts in the report carry over from call to call within it. A check of the report at
// the end of a test therefore covers all calls made with it.
class LibraryTextTest : public ::testing::Test {
 protected:
  std::string decoded(const std::string &utf8) { return codec.toLibraryText(utf8, 1, report); }

  TextCodec codec;
  DecodeReport report;
};

TEST_F(LibraryTextTest, CharactersBecomeTheirWindows1252Form) {
  struct Case {
    const char *utf8;
    const char *cp1252;
  };
  // Some literals are split, as in "\xdf" "e", because a hex escape would take the following
  // letter as one more digit. A valid character without any counterpart becomes "?" but is not
  // counted as invalid.
  const Case cases[] = {
      {"plain ASCII, long enough for the word scan", "plain ASCII, long enough for the word scan"},
      {"Jos\u00e9 M\u00fcller", "Jos\xe9 M\xfcller"},
      {"Stra\u00dfe", "Stra\xdf" "e"},
      {"\u20ac \u0160 \u0152 \u017e \u0178", "\x80 \x8a \x8c \x9e \x9f"},
      {"\u201cquoted\u201d", "\x93quoted\x94"},
      {"\u0141\u00f3d\u017a \u0142", "L\xf3" "dz l"},
      {"Erd\u0151s", "Erdos"},
      {"\u0218tefan \u015f \u021bar", "Stefan s tar"},
      {"\u0101 \u0107 \u0110or\u0111e", "a c Dorde"},
      {"\u0418\u0432\u0430\u043d", "Ivan"},
      {"\u039d\u03af\u03ba\u03bf\u03c2", "Nikos"},
      {"\u00c5ngstr\u00f6m \u2013 \u2122", "\xc5ngstr\xf6m \x96 \x99"},
      {"\u2603", "?"},
  };
  for (const Case &c : cases) EXPECT_EQ(decoded(c.utf8), c.cp1252) << c.utf8;
  EXPECT_EQ(report.invalidBytes, 0u);
}

TEST_F(LibraryTextTest, KeptRunsAreForgottenWithoutChangingResults) {
  std::string first = decoded("\u0141\u00f3d\u017a \u0130stanbul");
  // Makes 80 times 80, or 6400, different runs of two characters to crowd out what the codec
  // keeps. The first text is then decoded again and must come out the same.
  for (char32_t a = 0x100; a < 0x150; ++a)
    for (char32_t b = 0x100; b < 0x150; ++b) {
      // Writes each character as two UTF-8 bytes, which suits this range: 0x141 gives 0xC5 0x81.
      std::string utf8 = {static_cast<char>(0xC0 | (a >> 6)), static_cast<char>(0x80 | (a & 0x3F)),
                          static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
      ASSERT_FALSE(decoded(utf8).empty());
    }
  EXPECT_EQ(first, "L\xf3" "dz Istanbul");
  EXPECT_EQ(decoded("\u0141\u00f3d\u017a \u0130stanbul"), first);
  EXPECT_EQ(report.invalidBytes, 0u);
}

TEST_F(LibraryTextTest, EveryDefinedByteComesBackThroughUtf8) {
  // Bytes below 0x80 must stay a single byte in UTF-8, and those from 0x80 on must become longer.
  // The zero byte is left out.
  for (int byte = 1; byte < 256; ++byte) {
    std::string text(1, static_cast<char>(byte));
    std::string utf8 = fromLibraryText(text);
    EXPECT_EQ(decoded(utf8), text) << "byte " << byte;
    EXPECT_EQ(utf8.size() > 1, byte >= 0x80) << "byte " << byte;
  }
  EXPECT_EQ(fromLibraryText("\x80\x9f"), "\u20ac\u0178");
  EXPECT_EQ(report.invalidBytes, 0u);
}

TEST_F(LibraryTextTest, InvalidBytesAreCountedWithTheFirstPlace) {
  struct Case {
    const char *name;
    std::string utf8;
    std::string cp1252;
    std::size_t invalid;
    std::size_t firstOffset;
  };
  // Each invalid byte becomes one "?" and counts once, and offsets are in bytes from 0. In
  // "truncated at the end" the two bytes of the valid character come before, so the cut sequence
  // starts at 7. A lead byte with no continuation costs only itself: the z after it is kept.
  const Case cases[] = {
      {"lone continuation", "ab\x80" "c", "ab?c", 1, 2},
      {"overlong", "x\xc0\xaf", "x??", 2, 1},
      {"overlong three bytes", "\xe0\x80\xaf", "???", 3, 0},
      {"truncated at the end", "M\xc3\xbcller\xe2\x82", "M\xfcller??", 2, 7},
      {"surrogate", "a\xed\xa0\x80", "a???", 3, 1},
      {"past U+10FFFF", "\xf4\x90\x80\x80z", "????z", 4, 0},
      {"lead not followed", "\xc3z\u00e9", "?z\xe9", 1, 0},
  };
  for (const Case &c : cases) {
    DecodeReport one;
    EXPECT_EQ(codec.toLibraryText(c.utf8, 7, one), c.cp1252) << c.name;
    EXPECT_EQ(one.invalidBytes, c.invalid) << c.name;
    EXPECT_EQ(one.firstLine, 7) << c.name;
    EXPECT_EQ(one.firstOffset, c.firstOffset) << c.name;
  }
}

TEST_F(LibraryTextTest, ReportKeepsTheFirstLineOfTheFile) {
  codec.toLibraryText("clean \u00e9", 1, report);
  codec.toLibraryText("bad \xff", 2, report);
  codec.toLibraryText("\xfe\xfe worse", 3, report);
  EXPECT_EQ(report.invalidBytes, 3u);
  EXPECT_EQ(report.firstLine, 2);
  EXPECT_EQ(report.firstOffset, 4u);
}

TEST_F(LibraryTextTest, Cp1252InputPassesUnchanged) {
  // Holds 0x81, which Windows-1252 does not define; input already in that encoding is passed on
  // without a check.
  const std::string bytes = "Jos\xe9 \x80\x81\xff";
  EXPECT_EQ(passCp1252(bytes), bytes);
  EXPECT_EQ(codec.decode(InputEncoding::kCp1252, bytes, 1, report), bytes);
  EXPECT_EQ(codec.decode(InputEncoding::kUtf8, "Jos\u00e9", 1, report), "Jos\xe9");
  EXPECT_EQ(report.invalidBytes, 0u);
}

}  // namespace
}  // namespace vorn::pipeline
