// The scrambled form of pattern files: each line after the header is
// stored transposed in columns and shifted, so that the rules do not stand
// in the file as plain text.
#ifndef VORN_STANDARDIZER_COMPILER_SCRAMBLE_H
#define VORN_STANDARDIZER_COMPILER_SCRAMBLE_H

#include <cstddef>

namespace vorn {

// Scramble types: 1 a prefix of fixed length, 2 a column transposition
// with a fixed shift, 3 a column transposition with a repeating key.
constexpr int kScramblePrefix = 1;
constexpr int kScrambleShift = 2;
constexpr int kScrambleKey = 3;

// Undoes scramble type `type` on the first length characters of text in
// place and terminates the result.  An unknown type prints "Invalid
// enctyp, encdec." and leaves the text empty.
void unscramble(int type, char *text, size_t length);

// The inverse: scrambles the first length characters of text in place (a
// type 1 text needs room for the prefix in front), terminates the result
// and returns its length.  Texts of the characters of a pattern file (tab
// and codes 32 to 255) never scramble to NUL, CR or LF.
size_t scramble(int type, char *text, size_t length);

// Writes the scrambled form of the plain pattern file `in` to `out`: a
// header line of the scrambled mark followed by the plain header, then
// every line scrambled with type 2.  Returns 0, 1 when `in` cannot be read
// or is scrambled already, 2 when `out` cannot be written, 3 when a line
// holds a control character other than tab.
int scramblePatternFile(const char *in, const char *out);

}  // namespace vorn

#endif
