// Closing a standardizer handle: its files are closed and the handle,
// complete or left partial by a failed compile, is released with all it owns.
#include <cstring>
#include <initializer_list>

#include "frame/callbacks.h"
#include "frame/codes.h"
#include "frame/messages.h"
#include "matchkey/matchkey.h"
#include "standardizer/compiler/pattern_filter.h"
#include "standardizer/compiler/stan_handle.h"
#include "standardizer/compiler/value_files.h"
#include "standardizer/standardizer.h"
#include "tokenizer/tokenizer.h"

namespace vorn {
namespace {

// Frees a block and forgets it, so that a close stopped half-way and
// called again frees nothing twice.
template <typename T>
void release(T *&block) {
  cbFree(block);
  block = nullptr;
}

void closeStream(void **stream) {
  if (*stream != nullptr) cbFclose(*stream);
  *stream = nullptr;
}

// Whether process p shares its dictionary with an earlier process, whose
// release then covers it.
bool sharesDictionary(const StanHandle *stan, int p) {
  for (int earlier = 0; earlier < p; ++earlier) {
    // Compares the pointers, not the texts: processes that share a dictionary hold the very same
    // name block. Null is excluded so that processes without a dictionary do not seem to share
    // one.
    if (stan->processDictName[p] != nullptr &&
        stan->processDictName[p] == stan->processDictName[earlier]) {
      return true;
    }
  }
  return false;
}

void releaseSubroutines(StanHandle *stan, int p) {
  // The array is tested as well as the count because setDefaults starts subRoutineCount at 1,
  // before there is an array. A handle whose compile failed early arrives here in that state.
  for (int s = 0; stan->subRoutines[p] != nullptr && s < stan->subRoutineCount[p]; ++s) {
    cbFree(stan->subRoutines[p][s].name);
  }
  for (int c = 0; stan->subRoutineCalls[p] != nullptr && c < stan->subRoutineCallCount[p]; ++c) {
    cbFree(stan->subRoutineCalls[p][c].name);
  }
  release(stan->subRoutines[p]);
  release(stan->subRoutineCalls[p]);
}

void releaseValueTest(StanHandle *stan, ValueTest *test) {
  if (test == nullptr) return;
  releaseValueFile(stan, test->valueFile);
  for (char *text : test->charValue) cbFree(text);
  cbFree(test);
}

// Stops at the first null pointer, since a failed compile can leave the list filled only in part.
void releasePatterns(StanHandle *stan, int p) {
  Pattern **patterns = stan->patterns[p];
  if (patterns == nullptr) return;
  for (int i = 0; i < stan->patternCount[p] && patterns[i] != nullptr; ++i) {
    for (int k = 0; k < kMaxOperands; ++k) {
      cbFree(patterns[i]->pCondition[k]);
      releaseValueTest(stan, patterns[i]->pValue[k]);
    }
    cbFree(patterns[i]->lineText);
  }
  // The patterns lie in one block that starts at the first of them, so this single call frees them
  // all. It has to come after the loop, which still reads the texts and value tests they point to.
  cbFree(patterns[0]);
  release(stan->patterns[p]);
}

void releaseActionList(StanHandle *stan, PatternAction *action) {
  while (action != nullptr) {
    // The link is saved first because the action that holds it is freed below.
    PatternAction *next = action->next;
    releaseValueFile(stan, action->toFile);
    for (char *text : {action->value, action->abbrevValue, action->fromLiteral,
                       action->userCharValue, action->fileName}) {
      cbFree(text);
    }
    cbFree(action);
    action = next;
  }
}

void releaseActions(StanHandle *stan, int p) {
  PatternAction **lists = stan->patternActions[p];
  if (lists != nullptr) {
    // Relies on patternCount, which releasePatterns leaves unchanged although it has already run.
    // A pattern without actions has a null list, and the loop over it ends at once.
    for (int i = 0; i < stan->patternCount[p]; ++i) releaseActionList(stan, lists[i]);
  }
  release(stan->patternActions[p]);
  releaseActionList(stan, stan->postActions[p]);
  stan->postActions[p] = nullptr;
}

// Releases process p (shared: its dictionary is an earlier process's);
// false when its dictionary cannot be released.
bool releaseProcess(StanHandle *stan, int p, bool shared) {
  releaseSubroutines(stan, p);
  // The programs block is missing when the compile ran out of memory before allocating it.
  if (stan->programs != nullptr) {
    release(stan->programs->instructionArray[p]);
    release(stan->programs->failAddressArray[p]);
    release(stan->programs->failTargetArray[p]);
    release(stan->programs->decodedArray[p]);
    releasePatternFilter(stan->programs->patternFilter[p]);
  }
  // mkFree finds the dictionary by its name, so it must run before the name is freed below. The
  // code kMkNameInvalid is accepted and the release goes on; other failures are printed and end
  // the close.
  if (!shared && stan->processDictName[p] != nullptr && stan->mkContext != nullptr) {
    int32_t code = mkFree(stan->mkContext, stan->processDictName[p]);
    if (code != kMkOk && code != kMkNameInvalid) {
      char text[kCodeTextSize];
      mkCodeText(code, text);
      msgPrint("%s\n", text);
      return false;
    }
  }
  release(stan->formattedFieldText[p]);
  // A sharing process only drops its pointers, because the blocks behind them are freed with the
  // first process that holds them.
  if (!shared) {
    cbFree(stan->processMatchKeyContents[p]);
    cbFree(stan->processDictName[p]);
  }
  stan->processMatchKeyContents[p] = nullptr;
  stan->processDictName[p] = nullptr;
  for (char **text : {&stan->processMatchKeyFields[p], &stan->processDictFile[p],
                      &stan->processClassFile[p], &stan->processPatternFile[p]}) {
    release(*text);
  }
  release(stan->patternClassFlags[p]);
  releasePatterns(stan, p);
  releaseActions(stan, p);
  return true;
}

void releaseRuntimeState(StanRuntimeState *runtime) {
  release(runtime->lineLength);
  release(runtime->lineFormats);
  release(runtime->coveringFormat);
}

}  // namespace

// Returns 0 when everything is released, 16 when a token table cannot be freed and 23 when a
// dictionary cannot. After 16 or 23 the handle itself has not been freed. It also takes handles
// left partial by a failed compile, hence the null tests on the tokenizer and the lists.
int32_t closeStandardizer(StanHandle *stan) {
  closeStream(&stan->outFile);
  closeStream(&stan->auxOutFile);
  closeStream(&stan->inFile);
  if (stan->tkContext != nullptr) {
    // The tables are freed through the tokenizer context, so they go before the context itself.
    for (int table = 0; table < kTokenTables; ++table) {
      int code = tkFreeToken(stan->tkContext, table);
      if (code != kTkOk) {
        char text[kTkCodeTextSize];
        tkCodeText(code, text, sizeof text);
        msgPrint("%s\n", text);
        return 16;
      }
    }
    tkRelease(stan->tkContext);
    stan->tkContext = nullptr;
  }
  for (int k = 0; k < kMaxKeys; ++k) {
    release(stan->keyName[k]);
    release(stan->keyDictFile[k]);
  }
  bool shared[kMaxProcesses];
  // Worked out for all processes before the first release, because releaseProcess clears the names
  // being compared. If processes 0 and 2 share a dictionary, testing 2 after 0 was released would
  // find no match and free the same blocks again.
  for (int p = 0; p < kMaxProcesses; ++p) shared[p] = sharesDictionary(stan, p);
  // Goes through every slot instead of stopping at processCount; unused slots hold null pointers.
  for (int p = 0; p < kMaxProcesses; ++p) {
    if (!releaseProcess(stan, p, shared[p])) return 23;
  }
  // Comes after the processes, whose value tests and actions still hand their value files to
  // releaseValueFile.
  closeAllValueFiles(stan);
  if (stan->auxOutputList != nullptr) {
    // moveCount, not the list's own count, tells how many items commandMove stored. The texts go
    // first, as the list that points to them is freed further down.
    for (int i = 0; i < stan->moveCount; ++i) cbFree(stan->auxOutputList->outputs[i].text);
  }
  for (char *buffer : {stan->outputChunk, stan->normalizedLine, stan->workingString, stan->recordText, stan->specLine,
                       stan->specLineCopy}) {
    cbFree(buffer);
  }
  releaseRuntimeState(&stan->runtime);
  cbFree(stan->programs);
  cbFree(stan->auxOutputList);
  // Wipes the tag that isStanHandle looks for, which has to happen while the block still belongs
  // to the handle.
  std::memset(stan->magic, 0, sizeof stan->magic);
  cbFree(stan);
  return 0;
}

}  // namespace vorn
