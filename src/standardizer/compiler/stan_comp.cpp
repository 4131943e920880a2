// The compile of a new standardizer handle: its set-up, then the reading of
// the specification file and the compile of its companion files.
#include <cstring>
#include <initializer_list>

#include "frame/memory.h"
#include "frame/text.h"
#include "standardizer/compiler/compile.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/spec_file.h"
#include "standardizer/compiler/stan_handle.h"
#include "standardizer/standardizer.h"
#include "tokenizer/tokenizer.h"

namespace vorn {

// setDefaults copies both lists into each process's own buffers, which hold at most 19 characters
// and the terminator.
const char kDefaultSepList[] = " ()-/,#&;:";
const char kDefaultStripList[] = " ,.'`;:";
const char kOriginalRecordItem[] = "ORIGINAL_RECORD";

bool isStanHandle(const StanHandle *stan) {
  // Compares exactly four bytes, because the tag is stored without a terminator.
  return stan != nullptr && std::memcmp(stan->magic, "STAN", 4) == 0;
}

namespace {

// Sets only what must not be zero; everything else relies on the handle having been allocated
// zeroed.
void setDefaults(StanHandle *stan, VORN_MatchKeyContext *context) {
  std::memcpy(stan->magic, "STAN", 4);
  for (int p = 0; p < kMaxProcesses; ++p) {
    // Zero would mean a process without field specifications, so unused slots need a marker of
    // their own.
    stan->processFirstFormat[p] = -1;
    stan->processOrder[p] = static_cast<int16_t>(p);
    stan->subRoutineCount[p] = 1;
    copyText(stan->sepList[p], kCharListSize, kDefaultSepList);
    copyText(stan->stripList[p], kCharListSize, kDefaultStripList);
  }
  // Entry 0 stays unused because a next of 0 ends a chain.
  stan->reading.nextFormat = 1;
  stan->upperCaseLiterals = 1;
  stan->linesInRecord = 1;
  stan->recordType = 'U';
  stan->mkContext = context;
}

// The parts of the handle that every compile needs; 1 with the message
// out when memory runs out.
int allocateParts(StanHandle *stan) {
  // Each part is stored in the handle as soon as it exists, so after a failure closeStandardizer
  // can release those already made.
  stan->auxOutputList = allocZeroed<AuxList>();
  if (stan->auxOutputList == nullptr) {
    printCompileMessage(165);
    return 1;
  }
  stan->programs = allocZeroed<CompiledPrograms>();
  if (stan->programs == nullptr) {
    printCompileMessage(166);
    return 1;
  }
  if (tkInit(&stan->tkContext) != kTkOk) {
    printCompileMessage(163);
    return 1;
  }
  for (char **buffer : {&stan->outputChunk, &stan->normalizedLine, &stan->workingString, &stan->recordText}) {
    *buffer = allocZeroed<char>(kWorkBufferSize);
    if (*buffer == nullptr) {
      printCompileMessage(164);
      return 1;
    }
  }
  for (char **buffer : {&stan->specLine, &stan->specLineCopy}) {
    *buffer = allocZeroed<char>(kSpecLineSize);
    if (*buffer == nullptr) {
      printCompileMessage(164);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// The handle is passed to the caller before any later step can fail, so after a result of 1 the
// caller can still close it. Only when the handle itself cannot be allocated is the caller's
// pointer left unchanged.
int16_t compileStandardizer(const char *specFile, MatchKeyContext *context, int16_t *keyLength,
                            VORN_StanHandle **stan) {
  VORN_StanHandle *handle = allocZeroed<VORN_StanHandle>();
  if (handle == nullptr) {
    printCompileMessage(27);
    return 1;
  }
  *stan = handle;
  setDefaults(handle, context);
  if (allocateParts(handle) != 0) return 1;
  // The companion files come second because their names are derived from the process names in the
  // specification file.
  if (readSpecFile(handle, specFile) != 0) return 1;
  return static_cast<int16_t>(compileCompanionFiles(handle, keyLength));
}

}  // namespace vorn
