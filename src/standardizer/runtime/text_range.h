// The pieces of a text that action sources take: character ranges, and the
// leading or trailing digits or letters.
#ifndef VORN_STANDARDIZER_RUNTIME_TEXT_RANGE_H
#define VORN_STANDARDIZER_RUNTIME_TEXT_RANGE_H

#include <cstddef>
#include <cstdint>

namespace vorn {

// What a range is taken from: each has its own limit for the end of the range.
enum class RangeSource { kOperandText, kAbbreviation, kUserVariable };

// Copies positions from to to of text (1-based, both included; negative
// positions count from the end, -1 the last) into out, cut to outSize.
// Positions outside the text contribute nothing.  False, with a message
// and out untouched, when the range is beyond what the source allows.
bool takeRange(const char *text, int32_t from, int32_t to, RangeSource source, char *out,
               size_t outSize);

// The digits (or letters) at the start or at the end of text, in their order.
void leadingDigits(const char *text, char *out, size_t outSize);
void trailingDigits(const char *text, char *out, size_t outSize);
void leadingLetters(const char *text, char *out, size_t outSize);
void trailingLetters(const char *text, char *out, size_t outSize);

}  // namespace vorn

#endif
