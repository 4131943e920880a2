// Console capture for tests.
#include "support/console.h"

#include <cstdio>

namespace vorn::testing {
namespace {

std::string consoleText;
std::map<void *, std::string> streamTexts;

void capturePrintf(const char *text) { consoleText += text; }
// Streams come from the default open slot (or the fault-injecting one that
// wraps it), so they are C streams: the text also goes to the file.
void captureFprintf(void *stream, const char *text) {
  streamTexts[stream] += text;
  std::fputs(text, static_cast<FILE *>(stream));
}

}  // namespace

ConsoleCapture::ConsoleCapture()
    : savedPrintf_(VORN_cbGet(VORN_CB_PRINTF)), savedFprintf_(VORN_cbGet(VORN_CB_FPRINTF)) {
  clear();
  VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(capturePrintf));
  VORN_cbSet(VORN_CB_FPRINTF, reinterpret_cast<VORN_Callback>(captureFprintf));
}

ConsoleCapture::~ConsoleCapture() {
  VORN_cbSet(VORN_CB_PRINTF, savedPrintf_);
  VORN_cbSet(VORN_CB_FPRINTF, savedFprintf_);
}

const std::string &ConsoleCapture::text() const { return consoleText; }

std::string ConsoleCapture::fileText(void *stream) const {
  auto found = streamTexts.find(stream);
  return found == streamTexts.end() ? std::string() : found->second;
}

void ConsoleCapture::clear() {
  consoleText.clear();
  streamTexts.clear();
}

}  // namespace vorn::testing
