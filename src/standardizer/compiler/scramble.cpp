// Scrambling and unscrambling of pattern file lines.  A text of length L is
// read as kColumns columns of ceil(L / kColumns) characters each; the plain
// text runs row by row through the columns in kColumnOrder, every
// character raised by a shift (type 2) or by the key element of its place
// (type 3).
#include "standardizer/compiler/scramble.h"

#include <cstring>

#include "frame/messages.h"

namespace vorn {
namespace {

constexpr size_t kColumns = 5;
constexpr size_t kColumnOrder[kColumns] = {3, 0, 4, 1, 2};
constexpr unsigned char kShift = 240;
// Shifts from 238 to 246 take no character of a pattern file to NUL, LF or CR.
constexpr unsigned char kKey[] = {241, 238, 244, 240, 246, 239, 243};
constexpr char kPrefix[] = "\x9Bvn\x9B";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kMaxText = 1024;

unsigned char shiftOf(int type, size_t place) {
  return type == kScrambleShift ? kShift : kKey[place % sizeof kKey];
}

// Calls visit(plainPlace, scrambledPlace) for the places of a text of
// length characters in the order of the plain text.
template <typename Visit>
void walkColumns(size_t length, Visit visit) {
  size_t height = (length + kColumns - 1) / kColumns;
  size_t plain = 0;
  for (size_t row = 0; row < height; ++row) {
    for (size_t column : kColumnOrder) {
      size_t scrambled = column * height + row;
      if (scrambled < length) visit(plain++, scrambled);
    }
  }
}

}  // namespace

void unscramble(int type, char *text, size_t length) {
  if (length > kMaxText) length = kMaxText;
  char copy[kMaxText + 1];
  if (type == kScramblePrefix) {
    size_t kept = length > kPrefixLength ? length - kPrefixLength : 0;
    std::memmove(text, text + (length - kept), kept);
    text[kept] = '\0';
    return;
  }
  if (type != kScrambleShift && type != kScrambleKey) {
    msgPrintShort("Invalid enctyp, encdec.");
    text[0] = '\0';
    return;
  }
  walkColumns(length, [&](size_t plain, size_t scrambled) {
    unsigned char c = static_cast<unsigned char>(text[scrambled]);
    copy[plain] = static_cast<char>(static_cast<unsigned char>(c - shiftOf(type, plain)));
  });
  std::memcpy(text, copy, length);
  text[length] = '\0';
}

size_t scramble(int type, char *text, size_t length) {
  if (length > kMaxText) length = kMaxText;
  char copy[kMaxText + 1];
  if (type == kScramblePrefix) {
    std::memmove(text + kPrefixLength, text, length);
    std::memcpy(text, kPrefix, kPrefixLength);
    text[length + kPrefixLength] = '\0';
    return length + kPrefixLength;
  }
  if (type != kScrambleShift && type != kScrambleKey) {
    text[0] = '\0';
    return 0;
  }
  walkColumns(length, [&](size_t plain, size_t scrambled) {
    unsigned char c = static_cast<unsigned char>(text[plain]);
    copy[scrambled] = static_cast<char>(static_cast<unsigned char>(c + shiftOf(type, plain)));
  });
  std::memcpy(text, copy, length);
  text[length] = '\0';
  return length;
}

}  // namespace vorn
