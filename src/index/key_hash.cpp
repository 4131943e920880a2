// The four key hashes: Pearson hashing in two or four lanes, the phonetic
// code in its plain and its folded form, and the host's own function.
#include "index/key_hash.h"

#include <cstring>

#include "frame/messages.h"

namespace vorn {
namespace {

// The permutation table published with Pearson's hashing method.
constexpr uint8_t kPearson[256] = {
    1, 87, 49, 12, 176, 178, 102, 166, 121, 193, 6, 84, 249, 230, 44, 163,
    14, 197, 213, 181, 161, 85, 218, 80, 64, 239, 24, 226, 236, 142, 38, 200,
    110, 177, 104, 103, 141, 253, 255, 50, 77, 101, 81, 18, 45, 96, 31, 222,
    25, 107, 190, 70, 86, 237, 240, 34, 72, 242, 20, 214, 244, 227, 149, 235,
    97, 234, 57, 22, 60, 250, 82, 175, 208, 5, 127, 199, 111, 62, 135, 248,
    174, 169, 211, 58, 66, 154, 106, 195, 245, 171, 17, 187, 182, 179, 0, 243,
    132, 56, 148, 75, 128, 133, 158, 100, 130, 126, 91, 13, 153, 246, 216, 219,
    119, 68, 223, 78, 83, 88, 201, 99, 122, 11, 92, 32, 136, 114, 52, 10,
    138, 30, 48, 183, 156, 35, 61, 26, 143, 74, 251, 94, 129, 162, 63, 152,
    170, 7, 115, 167, 241, 206, 3, 150, 55, 59, 151, 220, 90, 53, 23, 131,
    125, 173, 15, 238, 79, 95, 89, 16, 105, 137, 225, 224, 217, 160, 37, 123,
    118, 73, 2, 157, 46, 116, 9, 145, 134, 228, 207, 212, 202, 215, 69, 229,
    27, 188, 67, 124, 168, 252, 42, 4, 29, 108, 21, 247, 19, 205, 39, 203,
    233, 40, 186, 147, 198, 192, 155, 33, 164, 191, 98, 204, 165, 180, 117, 76,
    140, 36, 210, 172, 41, 54, 159, 8, 185, 232, 113, 196, 231, 47, 146, 120,
    51, 65, 28, 144, 254, 221, 93, 189, 194, 139, 112, 43, 71, 109, 184, 209,
};

bool isAsciiAlnum(unsigned c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The range from '\t' to '\r' takes in line feed, vertical tab and form feed.
bool isAsciiSpace(unsigned c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
unsigned upperAscii(unsigned c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Windows-1252 letters folded to their plain capital.
unsigned foldLetter(unsigned c) {
  // Characters that are not listed come back unchanged, among them digits and the signs 0xD7 and
  // 0xF7, which lie between the letter ranges.
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  switch (c) {
    case 0x8A: case 0x9A: case 0xDF: return 'S';   // S-caron, s-caron, sharp s
    case 0x8C: case 0x9C: return 'O';              // OE, oe
    case 0x8E: case 0x9E: return 'Z';              // Z-caron, z-caron
    case 0x9F: case 0xDD: case 0xFD: case 0xFF: return 'Y';
    case 0xC7: case 0xE7: return 'C';
    case 0xD0: case 0xF0: return 'D';
    case 0xD1: case 0xF1: return 'N';
    case 0xD8: case 0xF8: return 'O';
    case 0xDE: case 0xFE: return 'T';
    default: break;
  }
  // The AE ligatures 0xC6 and 0xE6 end these ranges and so fold to A.
  if ((c >= 0xC0 && c <= 0xC6) || (c >= 0xE0 && c <= 0xE6)) return 'A';
  if ((c >= 0xC8 && c <= 0xCB) || (c >= 0xE8 && c <= 0xEB)) return 'E';
  if ((c >= 0xCC && c <= 0xCF) || (c >= 0xEC && c <= 0xEF)) return 'I';
  if ((c >= 0xD2 && c <= 0xD6) || (c >= 0xF2 && c <= 0xF6)) return 'O';
  if ((c >= 0xD9 && c <= 0xDC) || (c >= 0xF9 && c <= 0xFC)) return 'U';
  return c;
}

// The five-bit index of a code's first character.
unsigned firstCharacterIndex(unsigned c) {
  // A letter's index is its place in this string, from 0 for A to 25 for R. Digits use their own
  // value and so share indexes with letters: '1' and 'E' both give 1. Everything else gets 26,
  // which still fits five bits.
  static const char kOrder[] = "AEIUYOHWBPVFDTMNCSZKGJQXLR";
  if (c >= '0' && c <= '9') return c - '0';
  const char *found = c == 0 || c > 127 ? nullptr : std::strchr(kOrder, static_cast<int>(c));
  return found == nullptr ? 26 : static_cast<unsigned>(found - kOrder);
}

// Set apart from the classes 1 to 7, which fit a three-bit field. This one would not fit, and
// phoneticCode never stores it.
constexpr unsigned kVowelClass = 8;

unsigned soundClass(unsigned c) {
  switch (c) {
    case 'A': case 'E': case 'H': case 'I': case 'O': case 'U': case 'W': case 'Y': case '0': case '1':
      return kVowelClass;
    case 'B': case 'F': case 'P': case 'V': case '8':
      return 1;
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': case '5': case '6':
      return 2;
    case 'D': case 'T': case '3':
      return 3;
    case 'L': case '4':
      return 4;
    case 'M': case 'N': case '2':
      return 5;
    case 'R': case '7':
      return 6;
    default:
      // Blanks, punctuation and letters outside ASCII that were not folded land here.
      return 7;
  }
}

// A backslash ends the key part; what follows it is payload and has no influence on the built-in
// hashes.
bool endsKeyPart(char c) { return c == '\0' || c == '\\'; }

}  // namespace

uint32_t keyTypeCode(char letter) {
  switch (upperAscii(static_cast<unsigned char>(letter))) {
    case 'S': return kPhoneticKey;
    case 'R': return kPearsonKey;
    case 'U': return kUserHashKey;
    case 'Z': return kFoldedPhoneticKey;
    default: return 0;
  }
}

uint32_t keyBitsOf(char letter) {
  switch (upperAscii(static_cast<unsigned char>(letter))) {
    case 'S': return kShortKeyBits;
    case 'L': return kLongKeyBits;
    default: return 0;
  }
}

bool keyLettersValid(char keyType, char keyLength) {
  uint32_t type = keyTypeCode(keyType);
  uint32_t bits = keyBitsOf(keyLength);
  // Short keys go with every known type; long ones only with the Pearson type, the one for which
  // hashKey computes 32 bits.
  return type != 0 && bits != 0 && (bits == kShortKeyBits || type == kPearsonKey);
}

namespace {

// Lane k of the Pearson hash of the key part.
uint8_t pearsonLane(const char *key, unsigned lane) {
  unsigned first = endsKeyPart(key[0]) ? 0 : static_cast<unsigned char>(key[0]);
  // Lanes differ only in where they start: for "A" (65), lanes 0 to 3 begin at table entries 65 to
  // 68. The mask wraps 255 + 1 to entry 0.
  uint8_t h = kPearson[(first + lane) & 0xFF];
  // Testing key[0] again keeps an empty key from being read past its terminator.
  for (size_t i = 1; !endsKeyPart(key[0]) && !endsKeyPart(key[i]); ++i)
    h = kPearson[h ^ static_cast<unsigned char>(key[i])];
  return h;
}

}  // namespace

uint16_t pearsonHash16(const char *key) {
  // Lane 0 is the high byte here but the low byte in pearsonHash32, so the short hash is not the
  // lower half of the long one. Changing either order would send existing keys to other buckets.
  return static_cast<uint16_t>(pearsonLane(key, 0) << 8 | pearsonLane(key, 1));
}

uint32_t pearsonHash32(const char *key) {
  return static_cast<uint32_t>(pearsonLane(key, 0)) | static_cast<uint32_t>(pearsonLane(key, 1)) << 8 |
         static_cast<uint32_t>(pearsonLane(key, 2)) << 16 | static_cast<uint32_t>(pearsonLane(key, 3)) << 24;
}

// Bit 15 marks a first character that is no ASCII letter or digit, bits 14 to 10 hold its index,
// and three sound classes follow in bits 9-7, 6-4 and 3-1; bit 0 stays 0. "Robert" gives 25 << 10,
// then b = 1, r = 6 and t = 3, together 0x64E6.
uint16_t phoneticCode(const char *key, bool folded) {
  unsigned first = endsKeyPart(key[0]) ? 0 : static_cast<unsigned char>(key[0]);
  unsigned mappedFirst = folded ? foldLetter(first) : upperAscii(first);
  // This tests the character as it was before folding, so an accented capital keeps the mark even
  // when it folds to a plain letter.
  unsigned code = isAsciiAlnum(first) ? 0 : 0x8000;
  code |= firstCharacterIndex(mappedFirst) << 10;
  // The first character's class counts as the previous one, so the f in "Pf" adds nothing.
  unsigned previous = soundClass(mappedFirst);
  int coded = 0;
  // An empty key part stops here before key[1] is read. Characters after the third coded class
  // have no effect.
  for (size_t i = 1; first != 0 && !endsKeyPart(key[i]) && coded < 3; ++i) {
    unsigned c = static_cast<unsigned char>(key[i]);
    unsigned soundOf = soundClass(folded ? foldLetter(c) : upperAscii(c));
    // Only the folded form skips blanks; in the plain form a blank is coded as class 7.
    bool blank = folded && isAsciiSpace(c);
    if (soundOf != kVowelClass && soundOf != previous && !blank) {
      code |= soundOf << (7 - 3 * coded);
      ++coded;
    }
    // Updated for vowels and blanks too, so a vowel between two equal sounds lets both count:
    // "Att" codes one t, "Atat" codes two.
    previous = soundOf;
  }
  return static_cast<uint16_t>(code);
}

uint32_t hashKey(const KeyScheme &scheme, const char *key) {
  bool longKey = scheme.keyBits == kLongKeyBits;
  switch (scheme.keyType) {
    case kPearsonKey:
      return longKey ? pearsonHash32(key) : pearsonHash16(key);
    case kUserHashKey: {
      if (longKey) {
        msgPrintShort("Long CUSTOM_HASH not implemented yet\n");
        return 0;
      }
      if (scheme.userHash == nullptr) {
        msgPrintShort("UserHashFunc is not set\n");
        return 0;
      }
      // The host sees the key part only, so that a payload never moves a key.
      char keyPart[84];
      // The copy stops at 83 characters, which leaves room for the terminator.
      size_t length = 0;
      while (length < sizeof keyPart - 1 && !endsKeyPart(key[length])) ++length;
      std::memcpy(keyPart, key, length);
      keyPart[length] = '\0';
      // Only short keys get this far, so the host's result is cut to 16 bits.
      return scheme.userHash(scheme.userArgument, keyPart) & 0xFFFF;
    }
    // Both phonetic types come here, as does any type value without a case of its own, which is
    // hashed in the plain form.
    default:
      if (longKey) {
        msgPrintShort("Long SOUNDEX not implemented yet\n");
        return 0;
      }
      return phoneticCode(key, scheme.keyType == kFoldedPhoneticKey);
  }
}

}  // namespace vorn
