// OCR correction of a mixed token: letters and digits that optical
// character recognition mistakes for each other are turned the way the
// firm characters of the token point.
#include <cstring>

#include "frame/text.h"
#include "tokenizer/classify.h"

namespace vorn {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return !isDigit(c) && isAlphaChar(static_cast<unsigned char>(c)); }
bool isFirmDigit(char c) { return isDigit(c) && c != '0' && c != '1'; }
bool isFirmLetter(char c) { return isLetter(c) && std::strchr("OoIil", c) == nullptr; }

// The digit a letter is mistaken for, or the letter itself.
char digitOfLetter(char c) {
  static const char kLetters[] = "ABDGILNOPRSTYZaghilostz";
  static const char kDigits[] = "48061140985792296110512";
  const char *found = std::strchr(kLetters, c);
  return found != nullptr ? kDigits[found - kLetters] : c;
}

char letterOfDigit(char c) { return "OlzJqSblbq"[c - '0']; }

struct CharCounts {
  int firmDigits;
  int firmLetters;
  int others;
};

CharCounts countChars(const char *text) {
  CharCounts counts = {0, 0, 0};
  for (const char *p = text; *p != '\0'; ++p) {
    if (isFirmDigit(*p)) ++counts.firmDigits;
    if (isFirmLetter(*p)) ++counts.firmLetters;
    if (!isDigit(*p) && !isLetter(*p)) ++counts.others;
  }
  return counts;
}

// Letters to digits: '^' when nothing but digits is left.
char turnLettersToDigits(char *text) {
  bool clean = true;
  for (char *p = text; *p != '\0'; ++p) {
    if (isLetter(*p)) *p = digitOfLetter(*p);
    if (!isDigit(*p)) clean = false;
  }
  return clean ? kClassDigits : 0;
}

// Digits to letters up to the last digit; a q not followed by U becomes f
// after a 4, otherwise g.  '?' when no other character is present.
char turnDigitsToLetters(char *text, int others) {
  char *lastDigit = nullptr;
  for (char *p = text; *p != '\0'; ++p)
    if (isDigit(*p)) lastDigit = p;
  char lastTurned = 0;
  for (char *p = text; lastDigit != nullptr && p <= lastDigit; ++p) {
    if (isDigit(*p)) {
      lastTurned = *p;
      *p = letterOfDigit(*p);
    }
    if (*p == 'q' && p[1] != 'U' && p[1] != 'u') *p = lastTurned == '4' ? 'f' : 'g';
  }
  return others == 0 ? kClassUnknownWord : 0;
}

}  // namespace

char correctOcr(char *text) {
  CharCounts counts = countChars(text);
  if (counts.firmLetters == 0 && counts.firmDigits == 0) return 0;
  if (counts.firmLetters <= counts.firmDigits) return turnLettersToDigits(text);
  return turnDigitsToLetters(text, counts.others);
}

}  // namespace vorn
