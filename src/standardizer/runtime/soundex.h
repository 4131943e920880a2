// The four-character SOUNDEX code of the post actions.
#ifndef VORN_STANDARDIZER_RUNTIME_SOUNDEX_H
#define VORN_STANDARDIZER_RUNTIME_SOUNDEX_H

namespace vorn {

constexpr int kSoundexSize = 5;  // four characters and the terminator

// The code of text: its first non-blank character, then up to three digits
// of the sound classes; digits in the text and what follows them are kept
// as they stand.  Unfilled places hold '0'.
void soundexCode(const char *text, char code[kSoundexSize]);

}  // namespace vorn

#endif
