// The message helpers.
#include "frame/messages.h"

#include <cstdarg>
#include <cstdio>

#include "frame/callbacks.h"

namespace vorn {
namespace {

// The buffer size is a template argument, so each print helper uses only the stack space it needs.
// vsnprintf cuts longer text and still terminates it: with kSize 256 at most 255 characters reach
// cbPrintf.
template <int kSize>
void printFormatted(const char *format, va_list arguments) {
  char text[kSize];
  std::vsnprintf(text, sizeof text, format, arguments);
  cbPrintf(text);
}

}  // namespace

void msgPrint(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  printFormatted<kMessageSize>(format, arguments);
  va_end(arguments);
}

void msgPrintShort(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  printFormatted<kShortMessageSize>(format, arguments);
  va_end(arguments);
}

void msgWrite(void *stream, const char *format, ...) {
  // Tested before formatting, so no work goes into text that has nowhere to go.
  if (stream == nullptr || callbackTable[VORN_CB_FPRINTF] == nullptr) return;
  char text[kMessageSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  cbFprintf(stream, text);
}

}  // namespace vorn
