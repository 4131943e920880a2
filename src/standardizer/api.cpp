// The exported C functions of the standardizer: compiling and closing a
// handle, deriving its layout tables, standardizing a record, and the
// texts of the family's codes.
#include <cstring>

#include "frame/export.h"
#include "frame/messages.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/runtime/codes.h"
#include "standardizer/standardizer.h"

using namespace vorn;

// Checks the arguments of the exported calls and passes the work on to the standardizer's own
// functions. VORN_asStanComp makes the handle that closing, setting formats and processing take,
// and it clears the caller's pointer before its other checks, so a refused call leaves no old
// handle there. The calls that take a handle test it with isStanHandle before they use it.
VORN_API int16_t VORN_asStanComp(const char *specFile, VORN_StanHandle **stan,
                                 VORN_MatchKeyContext *context, int16_t *keyLength) {
  if (stan == nullptr) {
    printCompileMessage(28);
    return 1;
  }
  *stan = nullptr;
  if (context == nullptr) {
    printCompileMessage(kMsgNoMatchKeyContext);
    return 1;
  }
  return compileStandardizer(specFile, context, keyLength, stan);
}

VORN_API int32_t VORN_asCloseStan(VORN_StanHandle *stan) {
  if (!isStanHandle(stan)) return 1;
  return closeStandardizer(stan);
}

VORN_API int32_t VORN_asSetNewFormats(VORN_StanHandle *stan) {
  if (!isStanHandle(stan)) return kStanBadHandle;
  return setNewFormats(stan);
}

VORN_API int32_t VORN_asProcStan(VORN_StanHandle *stan, char *record, char *keys, char *aux,
                                 int16_t *firstCall, char *rawRecord) {
  // The order matters: isCompiled is asked only about a pointer that has passed as a handle.
  if (!isStanHandle(stan) || !isCompiled(stan)) return kStanBadHandle;
  if (record == nullptr || keys == nullptr || aux == nullptr || firstCall == nullptr ||
      rawRecord == nullptr) {
    // The returned code is the one for a bad handle, so only this message tells the two cases
    // apart.
    msgPrint("VORN_asProcStan needs the record, keys, aux, first-call and raw-record buffers\n");
    return kStanBadHandle;
  }
  return standardizeRecord(stan, record, keys, aux, firstCall, rawRecord);
}

VORN_API char *VORN_asQueryCodeEnum(int32_t code, char *buffer) {
  if (buffer == nullptr) return nullptr;
  const char *text = stanCodeText(code);
  // No size is passed in, so the caller's buffer must have room for the text and its terminator.
  std::memcpy(buffer, text, std::strlen(text) + 1);
  return buffer;
}
