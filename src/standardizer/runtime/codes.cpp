// The texts of the standardizer's return codes, and the printing of the
// texts of the services it calls.
#include "standardizer/runtime/codes.h"

#include "frame/codes.h"
#include "frame/messages.h"
#include "matchkey/matchkey.h"
#include "tokenizer/tokenizer.h"

namespace vorn {
namespace {

constexpr CodeText kCodeTexts[] = {VORN_AS_CODES(VORN_CODE_TEXT)};

}  // namespace

const char *stanCodeText(int32_t code) { return codeTextOf(kCodeTexts, code); }

void printMatchKeyText(int32_t matchKeyCode) {
  char text[kCodeTextSize];
  mkCodeText(matchKeyCode, text);
  msgPrint("%s\n", text);
}

void printTokenizerText(int tokenizerCode) {
  char text[kTkCodeTextSize];
  tkCodeText(tokenizerCode, text, sizeof text);
  msgPrint("%s\n", text);
}

}  // namespace vorn
