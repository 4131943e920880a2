// The texts of the matcher family's return codes.
#include "frame/codes.h"
#include "frame/export.h"
#include "vorn/matcher.h"

namespace vorn {
namespace {

constexpr CodeText kCodeTexts[] = {VORN_MT_CODES(VORN_CODE_TEXT)};

}  // namespace
}  // namespace vorn

VORN_API void VORN_mtQueryCodeEnum(int32_t code, char *buffer) {
  vorn::writeCodeText(buffer, vorn::codeTextOf(vorn::kCodeTexts, code));
}
