// String helpers on NUL-terminated single-byte (Windows-1252) text.  None of
// them depends on the process locale.
#ifndef VORN_FRAME_TEXT_H
#define VORN_FRAME_TEXT_H

#include <cstddef>
#include <cstring>

namespace vorn {

// Non-zero for every letter of the upper half of the Windows-1252 code page.
int isHighAlphaChar(unsigned character);
// Non-zero for every letter of the Windows-1252 code page; inline for the
// ASCII letters that most text is made of.
inline int isAlphaChar(int character) {
  unsigned c = static_cast<unsigned char>(character);
  if (c < 128) return (c | 32u) - 'a' < 26u;
  return isHighAlphaChar(c);
}
// The upper-case form of a character: a to z become A to Z, every other
// byte stays as it is.
inline int toUpperChar(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
// Upper-cases the letters a to z in place; returns the string.
char *strUpper(char *text);
// Case-blind comparisons of unsigned bytes: -1, 0 or 1.
int strCmpNoCase(const char *a, const char *b);
int strNCmpNoCase(const char *a, const char *b, int n);
char *strReverse(char *text);
// Removes leading and trailing spaces (not tabs) in place.
void strTrim(char *text);
// Ends the buffer at length, then removes the trailing spaces before it.
void strCutTrim(char *buffer, int length);

// Removes a line end ("\n" or "\r\n") from the end of a line in place;
// true when there was one.
bool cutLineEnd(char *line);
// The value of a text made only of decimal digits, at most maxDigits of
// them; -1 for any other text, the empty one included.
int parseDecimal(const char *text, int maxDigits);
// Copies at most size-1 bytes and always terminates; returns the copied
// length.  Inline and byte by byte: the texts it copies are mostly words.
inline size_t copyText(char *destination, size_t size, const char *source) {
  if (size == 0) return 0;
  size_t length = 0;
  for (; length + 1 < size && source[length] != '\0'; ++length) destination[length] = source[length];
  destination[length] = '\0';
  return length;
}

// Copies length bytes of from to to (which do not overlap) in word-sized
// moves, the last of which may overlap the one before.  For the short
// texts of record fields it costs less than the library call.
inline void copyShort(char *to, const char *from, size_t length) {
  if (length >= 8) {
    for (size_t i = 0; i + 8 < length; i += 8) std::memcpy(to + i, from + i, 8);
    std::memcpy(to + length - 8, from + length - 8, 8);
  } else if (length >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + length - 4, from + length - 4, 4);
  } else if (length >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + length - 2, from + length - 2, 2);
  } else if (length == 1) {
    *to = *from;
  }
}

// Sets length bytes from to to blanks, in the same word-sized moves.
inline void fillBlanks(char *to, size_t length) {
  static constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (length >= 8) {
    for (size_t i = 0; i + 8 < length; i += 8) std::memcpy(to + i, kBlanks, 8);
    std::memcpy(to + length - 8, kBlanks, 8);
  } else {
    copyShort(to, kBlanks, length);
  }
}

}  // namespace vorn

#endif
