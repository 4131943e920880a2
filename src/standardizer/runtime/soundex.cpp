// SOUNDEX: letters fall into sound classes, and each change of class adds
// its digit; vowels and the letters H, W and Y separate classes but add
// nothing.
#include "standardizer/runtime/soundex.h"

namespace vorn {
namespace {

constexpr int kVowelClass = 7;
constexpr int kIgnoredClass = 8;

int soundClass(char c) {
  switch (c) {
    case 'A': case 'E': case 'H': case 'I': case 'O': case 'U': case 'W': case 'Y':
      return kVowelClass;
    case 'B': case 'F': case 'P': case 'V':
      return 1;
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z':
      return 2;
    case 'D': case 'T':
      return 3;
    case 'L':
      return 4;
    case 'M': case 'N':
      return 5;
    case 'R':
      return 6;
    default:
      return kIgnoredClass;
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void soundexCode(const char *text, char code[kSoundexSize]) {
  for (int i = 0; i < kSoundexSize - 1; ++i) code[i] = '0';
  code[kSoundexSize - 1] = '\0';
  while (*text == ' ') ++text;
  if (*text == '\0') return;

  code[0] = *text;
  int filled = 1;
  bool digitMet = isDigit(*text);
  int previous = digitMet ? kIgnoredClass : soundClass(*text);
  for (const char *p = text + 1; *p != '\0' && filled < kSoundexSize - 1; ++p) {
    if (digitMet || isDigit(*p)) {
      digitMet = true;
      if (*p != ' ') code[filled++] = *p;
      continue;
    }
    int sound = soundClass(*p);
    if (sound == kIgnoredClass || sound == previous) continue;
    previous = sound;
    if (sound != kVowelClass) code[filled++] = static_cast<char>('0' + sound);
  }
}

}  // namespace vorn
