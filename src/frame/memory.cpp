// Copies of text in memory of the callback table.
#include "frame/memory.h"

namespace vorn {

char *dupText(const char *text, size_t length) {
  char *copy = static_cast<char *>(cbMalloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char *dupText(const char *text) { return dupText(text, std::strlen(text)); }

}  // namespace vorn
