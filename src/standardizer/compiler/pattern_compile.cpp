// BuildPatternsActions: for each process its pattern file is counted, its
// tables allocated, its lines built into records, its post actions read
// and its program generated.
#include <cstring>

#include "frame/memory.h"
#include "frame/messages.h"
#include "standardizer/compiler/compile.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/program_gen.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// Drives the compilation of the pattern files, one process after another. For each file the lines
// are counted, the tables are allocated from those counts, and only then are the records built,
// since the build pass writes into the tables by index. Post actions and program generation follow
// if these steps succeed. Failures are gathered in the handle's patternErrors, which decides the
// final result, so one bad file does not keep the later ones from being compiled.
constexpr int32_t kMaxPatternTableSize = 65535;

// Returns false so that allocateTables can pass the result straight on; endsFile marks the whole
// file as given up.
bool allocationFailed(PatternFile *file, int message) {
  patternErrorWith(file, message, file->fileName);
  file->endsFile = true;
  return false;
}

// n + 1 zeroed Pattern records in one block, chained in order.
bool initializePatStruc(Pattern **patterns, int n) {
  Pattern *records = allocZeroed<Pattern>(static_cast<size_t>(n) + 1);
  if (records == nullptr) {
    msgPrint("VORNCB_Malloc failure in InitializePatStruc\n");
    return false;
  }
  for (int i = 0; i <= n; ++i) {
    // All records share one block that starts at patterns[0], so the other pointers must not be
    // freed one by one.
    patterns[i] = &records[i];
    records[i].next = i < n ? &records[i + 1] : nullptr;
    // Zero is a valid process number, so the zeroed memory would wrongly name process 0.
    for (int16_t &process : records[i].matchKeyProcess) process = -1;
  }
  return true;
}

bool allocateTables(PatternFile *file, const PatternCounts &counts) {
  StanHandle *stan = file->stan;
  int p = file->process;
  int lines = counts.patternLines;
  // At four bytes a pattern plus four, 16382 lines give 65532 and pass, while 16383 give 65536 and
  // fail. The limit also keeps lines + 1 within int16_t.
  if (static_cast<int32_t>(lines) * 4 + 4 > kMaxPatternTableSize) return allocationFailed(file, 52);
  stan->patternCount[p] = static_cast<int16_t>(lines + 1);
  stan->patterns[p] = allocZeroed<Pattern *>(static_cast<size_t>(lines) + 1);
  if (stan->patterns[p] == nullptr) return allocationFailed(file, 53);
  if (!initializePatStruc(stan->patterns[p], lines)) {
    file->endsFile = true;
    // This path does not go through patternErrorWith, so the error is recorded by hand; otherwise
    // buildPatternsActions could return 0.
    stan->patternErrors = 1;
    return false;
  }
  stan->patternClassFlags[p] = allocZeroed<ClassSummary>(static_cast<size_t>(lines) + 1);
  if (stan->patternClassFlags[p] == nullptr) return allocationFailed(file, 54);
  stan->patternActions[p] = allocZeroed<PatternAction *>(static_cast<size_t>(lines) + 1);
  if (stan->patternActions[p] == nullptr) return allocationFailed(file, 56);
  stan->subRoutines[p] = allocZeroed<SubRoutine>(static_cast<size_t>(counts.subroutines) + 1);
  if (stan->subRoutines[p] == nullptr) return allocationFailed(file, 169);
  SubRoutine &main = stan->subRoutines[p][0];
  main = {dupText("main"), 0, 0, -1};
  if (main.name == nullptr) return allocationFailed(file, 173);
  if (counts.calls > 0) {
    stan->subRoutineCalls[p] = allocZeroed<SubRoutineCall>(static_cast<size_t>(counts.calls));
    if (stan->subRoutineCalls[p] == nullptr) return allocationFailed(file, 170);
    stan->subRoutineCallCount[p] = static_cast<int16_t>(counts.calls);
  }
  return true;
}

void compileProcessFile(StanHandle *stan, int p) {
  PatternFile file = {};
  file.stan = stan;
  file.process = p;
  file.fileName = stan->processPatternFile[p];
  if (!openPatternReader(&file.reader, file.fileName)) {
    printCompileMessage(50);
    printFollowUp(file.fileName);
    stan->patternErrors = 1;
    return;
  }
  PatternCounts counts = {};
  bool built = countPatternFile(&file, &counts) && allocateTables(&file, counts) &&
               buildPatternFile(&file, counts);
  // Post actions are compiled even if the patterns had errors. The next line tests hasErrors only
  // after that, so it sees errors from both.
  if (built && counts.postBlock) compilePostActions(&file);
  if (built && !file.hasErrors) generateProgram(&file);
  closePatternReader(&file.reader);
}

}  // namespace

int buildPatternsActions(StanHandle *stan) {
  // Cleared once for the whole run and not per file, so variables defined by one process's file
  // remain for the next.
  stan->userVars = UserVariables{};
  for (int p = 0; processExists(stan, p); ++p) compileProcessFile(stan, p);
  return stan->patternErrors != 0 ? 1 : 0;
}

}  // namespace vorn
