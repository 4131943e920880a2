// The string helpers and the Windows-1252 alphabetic test.
#include "frame/text.h"

#include <cstring>

namespace vorn {
// Compares, upper-cases, trims and parses NUL-terminated text byte by byte. Bytes are passed to
// toUpperChar as unsigned char, since a plain char above 0x7F may be negative. This test lists the
// letters below 0xC0 and takes the rest by range, without the multiplication sign 0xD7 and the
// division sign 0xF7; ASCII letters give 0.
int isHighAlphaChar(unsigned c) {
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E:   // f-hook, S-caron, OE, Z-caron
    case 0x9A: case 0x9C: case 0x9E: case 0x9F:   // s-caron, oe, z-caron, Y-diaeresis
    case 0xAA: case 0xB5: case 0xBA:              // feminine ordinal, micro, masculine ordinal
      return 1;
    default:
      break;
  }
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

char *strUpper(char *text) {
  for (char *p = text; *p != '\0'; ++p) *p = static_cast<char>(toUpperChar(static_cast<unsigned char>(*p)));
  return text;
}

int strNCmpNoCase(const char *a, const char *b, int n) {
  for (int i = 0; i < n; ++i) {
    int ca = toUpperChar(static_cast<unsigned char>(a[i]));
    int cb = toUpperChar(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == '\0') return 0;
  }
  return 0;
}

int strCmpNoCase(const char *a, const char *b) {
  for (size_t i = 0;; ++i) {
    // Equal bytes need no folding, so only differing ones are upper-cased.
    if (a[i] == b[i]) {
      if (a[i] == '\0') return 0;
      continue;
    }
    int ca = toUpperChar(static_cast<unsigned char>(a[i]));
    int cb = toUpperChar(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
}

char *strReverse(char *text) {
  size_t length = std::strlen(text);
  for (size_t i = 0; i + 1 < length - i; ++i) {
    char c = text[i];
    text[i] = text[length - 1 - i];
    text[length - 1 - i] = c;
  }
  return text;
}

void strTrim(char *text) {
  size_t start = 0;
  while (text[start] == ' ') ++start;
  size_t length = std::strlen(text + start);
  while (length > 0 && text[start + length - 1] == ' ') --length;
  // The ranges may overlap, hence memmove; the NUL follows separately.
  if (start > 0) std::memmove(text, text + start, length);
  text[length] = '\0';
}

// Writes at buffer[length], so the buffer needs length + 1 bytes.
void strCutTrim(char *buffer, int length) {
  if (length < 0) length = 0;
  buffer[length] = '\0';
  while (length > 0 && buffer[length - 1] == ' ') --length;
  buffer[length] = '\0';
}

bool cutLineEnd(char *line) {
  size_t length = std::strlen(line);
  // A line without a newline stays unchanged, even if it ends in a carriage return.
  if (length == 0 || line[length - 1] != '\n') return false;
  --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  line[length] = '\0';
  return true;
}

int parseDecimal(const char *text, int maxDigits) {
  int value = 0;
  int digits = 0;
  for (; *text != '\0'; ++text, ++digits) {
    // With maxDigits 2, "12" gives 12 and "123" gives -1.
    if (*text < '0' || *text > '9' || digits == maxDigits) return -1;
    value = value * 10 + (*text - '0');
  }
  return digits == 0 ? -1 : value;
}

}  // namespace vorn
