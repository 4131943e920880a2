// Looking up and handing out the texts of return codes.
#include "frame/codes.h"

#include "frame/text.h"

namespace vorn {

const char *codeTextOf(const CodeText *table, size_t count, int32_t code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].number == code) return table[i].text;
  return VORN_CODE_UNDEFINED_TEXT;
}

void writeCodeText(char *buffer, const char *text) {
  if (buffer != nullptr) copyText(buffer, kCodeTextSize, text);
}

}  // namespace vorn
