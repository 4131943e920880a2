// The texts of the families' return codes: a family's code list (vorn/*.h)
// becomes a table of numbers and texts, which QueryCodeEnum searches.
#ifndef VORN_FRAME_CODES_H
#define VORN_FRAME_CODES_H

#include <cstddef>
#include <cstdint>

#include "vorn/frame.h"

namespace vorn {

struct CodeText {
  int32_t number;
  const char *text;
};

#define VORN_CODE_TEXT(name, number, text) {number, text},

constexpr size_t kCodeTextSize = 65;  // the caller's buffer: 64 characters and a NUL

// The text of code in a family's table; "Return code undefined" for a number not in it.
const char *codeTextOf(const CodeText *table, size_t count, int32_t code);

template <size_t count>
const char *codeTextOf(const CodeText (&table)[count], int32_t code) {
  return codeTextOf(table, count, code);
}

// Copies a code's text into a QueryCodeEnum's buffer; a null buffer is left alone.
void writeCodeText(char *buffer, const char *text);

}  // namespace vorn

#endif
