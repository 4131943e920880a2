// The key hashes: Pearson lanes, both phonetic forms and the host's function.
#include <gtest/gtest.h>

#include <string>

#include "index/key_hash.h"
#include "support/console.h"

namespace vorn::testing {
namespace {

uint16_t plain(const char *key) { return phoneticCode(key, false); }
uint16_t folded(const char *key) { return phoneticCode(key, true); }

// first-character index in bits 10..14, classes in 7..9, 4..6 and 1..3.
constexpr uint16_t code(unsigned first, unsigned a = 0, unsigned b = 0, unsigned c = 0) {
  // Bit 0 stays clear, and bit 15 is left for the cases to OR in themselves. ROBERT is 25 << 10 |
  // 1 << 7 | 6 << 4 | 3 << 1, which is 25830.
  return static_cast<uint16_t>(first << 10 | a << 7 | b << 4 | c << 1);
}

TEST(KeyHash, PhoneticCodesOfTheDocumentedCases) {
  // The vowels add no class: B gives 1, the second R gives 6 and T gives 3.
  EXPECT_EQ(plain("ROBERT"), code(25, 1, 6, 3));
  EXPECT_EQ(plain("RUPERT"), plain("ROBERT"));
  EXPECT_EQ(plain("robert"), plain("ROBERT"));
  EXPECT_EQ(plain("SMITH"), code(17, 5, 3));
  EXPECT_EQ(plain("A"), code(0));
  EXPECT_EQ(plain("5B"), code(5, 1)) << "digits have first-character indexes";
  // X is dropped because a repeat also counts against the class of the first character, not just
  // between later ones.
  EXPECT_EQ(plain("5X"), code(5)) << "and classes: 5 and X are alike";
  EXPECT_EQ(plain("QQQ"), code(22)) << "repeated classes are coded once";
  // Class 6 appears twice because the second B stands between the two Rs, so they are not a
  // repeat.
  EXPECT_EQ(plain("BARBARA"), code(8, 6, 1, 6));
  EXPECT_EQ(plain("LEE9"), code(24, 7)) << "9 falls into the class of other characters";
  EXPECT_EQ(plain("#1"), 0x8000 | code(26)) << "a first character that is no letter or digit";
  EXPECT_EQ(plain("\xC9TIENNE"), 0x8000 | code(26, 3, 5)) << "plain form knows ASCII letters only";
}

TEST(KeyHash, FoldedFormFoldsAccentsAndSkipsBlanks) {
  EXPECT_EQ(folded("M\xFCLLER"), folded("MULLER"));
  // The plain form puts the umlaut byte in a class of its own, while the U of MULLER is a vowel
  // and adds nothing.
  EXPECT_NE(plain("M\xFCLLER"), plain("MULLER"));
  EXPECT_EQ(folded("\xC9TIENNE"), 0x8000 | code(1, 3, 5)) << "bit 15 looks at the unfolded byte";
  EXPECT_EQ(folded("DE LA CRUZ"), code(12, 4, 2, 6));
  // Here each blank is coded as class 7, so the three class fields are full before CRUZ is
  // reached.
  EXPECT_EQ(plain("DE LA CRUZ"), code(12, 7, 4, 7));
  EXPECT_EQ(folded("\x8A\x9C\xDF"), 0x8000 | code(17, 2)) << "S-caron, oe, sharp s";
}

TEST(KeyHash, PearsonLanes) {
  // T[65] = 234, T[66] = 57, T[67] = 22, T[68] = 60, T[234 ^ 'B'] = T[168] = 105.
  EXPECT_EQ(pearsonHash16("A"), 234 << 8 | 57);
  // The lanes are packed the other way round from the 16-bit hash: the first lane is the lowest
  // byte here, but the high byte there.
  EXPECT_EQ(pearsonHash32("A"), 234u | 57u << 8 | 22u << 16 | 60u << 24);
  EXPECT_EQ(pearsonHash16("AB") >> 8, 105);
  // A first byte of 0xFF starts the second lane at T[0] = 1; T[255] = 209.
  EXPECT_EQ(pearsonHash16("\xFF"), 209 << 8 | 1);
}

uint32_t lengthHash(int32_t argument, const char *key) { return static_cast<uint32_t>(argument) + std::string(key).size(); }

TEST(KeyHash, PayloadNeverChangesTheHash) {
  const KeyScheme schemes[] = {
      {kPhoneticKey, kShortKeyBits, nullptr, 0},  {kPearsonKey, kShortKeyBits, nullptr, 0},
      {kPearsonKey, kLongKeyBits, nullptr, 0},    {kFoldedPhoneticKey, kShortKeyBits, nullptr, 0},
      {kUserHashKey, kShortKeyBits, lengthHash, 0x10000},
  };
  for (const KeyScheme &scheme : schemes) {
    EXPECT_EQ(hashKey(scheme, "SMITH\\1"), hashKey(scheme, "SMITH")) << scheme.keyType << " " << scheme.keyBits;
    EXPECT_EQ(hashKey(scheme, "SMITH\\"), hashKey(scheme, "SMITH"));
  }
  // The function returns 0x10000 + 5 = 0x10005, cut to 5. A result of 7 would mean it had been
  // given the payload as well.
  EXPECT_EQ(hashKey(schemes[4], "SMITH\\1"), 5u) << "the low 16 bits of the host's value";
}

TEST(KeyHash, MissingHashesAreReported) {
  ConsoleCapture console;
  EXPECT_EQ(hashKey({kUserHashKey, kShortKeyBits, nullptr, 0}, "A"), 0u);
  EXPECT_EQ(console.text(), "UserHashFunc is not set\n");
  console.clear();
  // The function is set this time, so the message is about the key length and not about a missing
  // function.
  EXPECT_EQ(hashKey({kUserHashKey, kLongKeyBits, lengthHash, 0}, "A"), 0u);
  EXPECT_EQ(console.text(), "Long CUSTOM_HASH not implemented yet\n");
  console.clear();
  EXPECT_EQ(hashKey({kFoldedPhoneticKey, kLongKeyBits, nullptr, 0}, "A"), 0u);
  EXPECT_EQ(console.text(), "Long SOUNDEX not implemented yet\n");
}

TEST(KeyHash, KeyLetters) {
  EXPECT_EQ(keyTypeCode('s'), kPhoneticKey);
  EXPECT_EQ(keyTypeCode('Z'), kFoldedPhoneticKey);
  EXPECT_EQ(keyTypeCode('x'), 0u);
  EXPECT_EQ(keyBitsOf('l'), kLongKeyBits);
  EXPECT_TRUE(keyLettersValid('r', 'l'));
  // User hashes are refused with long keys here, in line with hashKey, which has no long form for
  // them.
  EXPECT_FALSE(keyLettersValid('u', 'L'));
  EXPECT_TRUE(keyLettersValid('u', 's'));
}

}  // namespace
}  // namespace vorn::testing
