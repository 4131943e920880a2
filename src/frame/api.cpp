// The exported C functions of the frame: library start and end, and the
// callback table.
#include "frame/callbacks.h"
#include "frame/export.h"
#include "frame/lifecycle.h"

using namespace vorn;

VORN_API void VORN_LibInit(void) { startLibrary(); }

VORN_API void VORN_LibExit(void) { endLibrary(); }

VORN_API void VORN_cbReset(void) { cbReset(); }

VORN_API int32_t VORN_cbSet(int32_t slot, VORN_Callback function) {
  if (slot < 0 || slot >= VORN_CB_COUNT) return -1;
  callbackTable[slot] = function;
  return slot;
}

VORN_API VORN_Callback VORN_cbGet(int32_t slot) {
  if (slot < 0 || slot >= VORN_CB_COUNT) return nullptr;
  return callbackTable[slot];
}
