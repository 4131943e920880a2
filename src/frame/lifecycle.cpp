// Library start and end: the started flag and the floating-point setting
// under which no floating-point exception traps.
#include <fenv.h>

#include "frame/callbacks.h"
#include "frame/export.h"

namespace vorn {
namespace {

// Masks all six exceptions in both the x87 and the SSE control registers.
void maskFloatingPointExceptions() {
  fedisableexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
  uint16_t x87;
  __asm__ volatile("fnstcw %0" : "=m"(x87));
  x87 |= 0x3F;
  __asm__ volatile("fldcw %0" : : "m"(x87));
  uint32_t mxcsr;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  mxcsr |= 0x1F80;
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
}

}  // namespace
}  // namespace vorn

VORN_API void VORN_LibInit(void) {
  if (vorn::libraryStarted) return;
  VORN_cbReset();
  vorn::libraryStarted = 1;
  vorn::maskFloatingPointExceptions();
}

VORN_API void VORN_LibExit(void) { vorn::libraryStarted = 0; }
