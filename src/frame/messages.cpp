// The message helpers.
#include "frame/messages.h"

#include <cstdarg>
#include <cstdio>

#include "frame/callbacks.h"

namespace vorn {

void msgPrint(const char *format, ...) {
  char text[kMessageSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  cbPrintf(text);
}

void msgPrintShort(const char *format, ...) {
  char text[kShortMessageSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  cbPrintf(text);
}

void msgWrite(void *stream, const char *format, ...) {
  if (stream == nullptr || callbackTable[VORN_CB_FPRINTF] == nullptr) return;
  char text[kMessageSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  cbFprintf(stream, text);
}

}  // namespace vorn
