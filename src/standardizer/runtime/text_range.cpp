// Character ranges and the leading or trailing runs of digits or letters.
#include "standardizer/runtime/text_range.h"

#include <cstring>

#include "frame/messages.h"
#include "frame/text.h"

namespace vorn {
namespace {

// Cuts a piece out of a text into the caller's buffer, either by 1-based positions or as the
// unbroken run of digits or letters at one end. Both ways come down to a 0-based first and last
// index for copyPiece, which clips them to the text and the buffer. takeRange alone can refuse,
// and it does so before anything is written.
constexpr int32_t kLongestFromEndRange = 128;
constexpr int32_t kOperandRangeEnd = 200;
constexpr int32_t kAbbreviationRangeEnd = 26;
constexpr int32_t kUserVariableRangeEnd = 1024;

constexpr const char kSpecifiedMessage[] = "Invalid user-specified range - continuing...\n";
constexpr const char kSuppliedMessage[] = "Invalid user-supplied range detected - continuing...\n";

// Needs outSize of at least 1: at 0 the subtraction outSize - 1 would wrap to a huge size. Indexes
// may lie outside the text, and last before first gives an empty string.
void copyPiece(const char *text, int32_t length, int32_t first, int32_t last, char *out,
               size_t outSize) {
  if (first < 0) first = 0;
  if (last >= length) last = length - 1;
  size_t count = last >= first ? static_cast<size_t>(last - first + 1) : 0;
  if (count >= outSize) count = outSize - 1;
  std::memcpy(out, text + first, count);
  out[count] = '\0';
}

int32_t rangeEndLimit(RangeSource source) {
  switch (source) {
    case RangeSource::kOperandText: return kOperandRangeEnd;
    case RangeSource::kAbbreviation: return kAbbreviationRangeEnd;
    case RangeSource::kUserVariable: return kUserVariableRangeEnd;
  }
  return kOperandRangeEnd;
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLetter(int c) { return isAlphaChar(c) != 0; }

void leadingRun(const char *text, bool (*test)(int), char *out, size_t outSize) {
  int32_t length = 0;
  while (text[length] != '\0' && test(static_cast<unsigned char>(text[length]))) ++length;
  copyPiece(text, length, 0, length - 1, out, outSize);
}

void trailingRun(const char *text, bool (*test)(int), char *out, size_t outSize) {
  int32_t length = static_cast<int32_t>(std::strlen(text));
  int32_t first = length;
  while (first > 0 && test(static_cast<unsigned char>(text[first - 1]))) --first;
  copyPiece(text, length, first, length - 1, out, outSize);
}

}  // namespace

bool takeRange(const char *text, int32_t from, int32_t to, RangeSource source, char *out,
               size_t outSize) {
  int32_t length = static_cast<int32_t>(std::strlen(text));
  if (to < 0) {
    // A from of 0 starts at length, past the last character, so the result is empty. For "ABCDEF",
    // -3 to -1 gives indexes 3 to 5, "DEF".
    int32_t first = from > 0 ? from - 1 : length + from;
    int32_t last = length + to;
    // Measured before clipping, so -200 to -1 is refused even for a short text.
    if (last - first + 1 > kLongestFromEndRange) {
      msgPrint("%s", kSpecifiedMessage);
      return false;
    }
    copyPiece(text, length, first, last, out, outSize);
    return true;
  }
  // The end must stay below the limit however short the text is: an abbreviation range may end at
  // 25 but not at 26.
  if (to >= rangeEndLimit(source)) {
    msgPrint("%s", source == RangeSource::kUserVariable ? kSpecifiedMessage : kSuppliedMessage);
    return false;
  }
  if (from <= 0) {
    out[0] = '\0';
    return true;
  }
  copyPiece(text, length, from - 1, to - 1, out, outSize);
  return true;
}

void leadingDigits(const char *text, char *out, size_t outSize) {
  leadingRun(text, isDigit, out, outSize);
}
void trailingDigits(const char *text, char *out, size_t outSize) {
  trailingRun(text, isDigit, out, outSize);
}
void leadingLetters(const char *text, char *out, size_t outSize) {
  leadingRun(text, isLetter, out, outSize);
}
void trailingLetters(const char *text, char *out, size_t outSize) {
  trailingRun(text, isLetter, out, outSize);
}

}  // namespace vorn
