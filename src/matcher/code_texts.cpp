// The texts of the matcher family's return codes.
#include "frame/codes.h"
#include "matcher/codes.h"

namespace vorn {
namespace {

constexpr CodeText kCodeTexts[] = {VORN_MT_CODES(VORN_CODE_TEXT)};

}  // namespace

void mtCodeText(int32_t code, char *buffer) { writeCodeText(buffer, codeTextOf(kCodeTexts, code)); }

}  // namespace vorn
