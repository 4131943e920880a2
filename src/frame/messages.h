// Message output: each helper formats once into a fixed stack buffer and
// hands the finished text to the console slot or the file slot.
#ifndef VORN_FRAME_MESSAGES_H
#define VORN_FRAME_MESSAGES_H

namespace vorn {

constexpr int kMessageSize = 1024;       // msgPrint and msgWrite
constexpr int kShortMessageSize = 256;   // msgPrintShort

void msgPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
void msgPrintShort(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Writes to a stream opened through the callback table; a null stream does nothing.
void msgWrite(void *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace vorn

#endif
