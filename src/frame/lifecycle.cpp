// Library start and end: the started flag and the floating-point setting
// under which no floating-point exception traps.
#include "frame/lifecycle.h"

#include <fenv.h>

#include "frame/callbacks.h"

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

void startLibrary() {
  if (libraryStarted) return;
  cbReset();
  libraryStarted = 1;
  maskFloatingPointExceptions();
}

void endLibrary() { libraryStarted = 0; }

}  // namespace vorn
