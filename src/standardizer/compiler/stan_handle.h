// The standardizer handle: everything VORN_asStanComp builds from a
// specification file and its pattern, classification and dictionary
// files, and what the runtime reads and keeps between records.
#ifndef VORN_STANDARDIZER_COMPILER_STAN_HANDLE_H
#define VORN_STANDARDIZER_COMPILER_STAN_HANDLE_H

#include <cstddef>
#include <cstdint>

#include "matchkey/matchkey.h"
#include "standardizer/compiler/pattern.h"
#include "standardizer/compiler/pattern_action.h"
#include "standardizer/compiler/program.h"
#include "standardizer/compiler/value_test.h"

extern "C" typedef struct VORN_MatchKeyContext VORN_MatchKeyContext;

namespace vorn {

struct TkControlBlock;

constexpr int kProcessNameSize = 150;
constexpr int kCharListSize = 20;  // SEPLIST and STRIPLIST, with the terminator
constexpr int kWorkBufferSize = 1124;
constexpr int kSpecLineSize = 255;  // 254 characters and the terminator
constexpr int kFormatSlots = 10;    // slot 0 is never used
constexpr int kFormatLiteralSize = 40;
constexpr int kFileNameSize = 150;     // INFILE and OUTFILE
constexpr int kAuxFileNameSize = 152;  // AUXOUTFILE
constexpr int kClassTableNameSize = 10;
constexpr int kMaxKeys = 3;           // KEYORDER names
constexpr int kMaxRecordSize = 1024;  // RECORD
constexpr int kFormattedFieldSize = 201;
constexpr int kMaxUserVars = 15;  // slots; 14 can be defined
constexpr int kUserVarValueSize = 40;
constexpr int kValueFileSlots = 10;  // 9 files can be open
constexpr int kValueFileNameSize = 50;   // a name as a pattern file writes it
constexpr size_t kValueFilePathSize = 100;  // the name it is found under: a table name
constexpr int kMaxMoveItems = 100;  // items of the auxiliary output list
constexpr int kMoveLiteralMax = 199;
constexpr int kOriginalRecordSize = 1024;
constexpr int kMaxFieldLength = 199;  // a match-key field the standardizer fills

extern const char kDefaultSepList[];      // " ()-/,#&;:"
extern const char kDefaultStripList[];    // " ,.'`;:"
extern const char kOriginalRecordItem[];  // "ORIGINAL_RECORD"

// One field specification of a STANDARDIZE line.
struct Format {
  int16_t lineFrom;  // LINE n; 0 = not given
  int16_t lineTo;
  int16_t startColumn;
  int16_t outPosition;          // 1-based place in the formatted line
  int16_t compiledOutPosition;  // the computed place; outPosition may change per record
  int16_t slotWidth;            // width plus one separator blank (0 for a LINE-only entry)
  int16_t compiledSlotWidth;    // likewise; each record starts from these two
  int16_t fieldWidth;                // the width as given; 1 for a literal or NEWLINE
  int16_t textLength;                // on a process's first entry: the length of its text (runtime)
  int16_t next;                      // next entry of the same process; 0 = last
  char literal[kFormatLiteralSize];  // quoted literal, or "\n" for NEWLINE
};

// One item of the auxiliary output (MOVE).
struct AuxItem {
  char *
      text;  // literal, "\n", or kOriginalRecordItem in kOriginalRecordSize bytes; null for a field
  char field[3];    // match-key field name of a field item
  int16_t process;  // process whose dictionary holds field
};

struct AuxList {
  int16_t count;
  AuxItem outputs[kMaxMoveItems];
};

struct ValueFile {
  void *stream;
  char name[kValueFilePathSize];
  int16_t refCount;
};

struct UserVariables {
  int16_t count;
  char names[kMaxUserVars][kUserVarNameSize];
  char values[kMaxUserVars][kUserVarValueSize];
};

// State of the runtime (VORN_asProcStan, VORN_asSetNewFormats) that lives
// in the handle: zero after the compile, released by VORN_asCloseStan.
struct StanRuntimeState {
  int32_t recordsRead;
  int16_t layoutLines;         // entries of the three layout tables below
  int16_t *lineLength;         // per line of a record
  int16_t (*lineFormats)[21];  // per line: up to 20 format numbers, 0-terminated
  int16_t *coveringFormat;     // per line: the format whose line range covers it
  int16_t previousLineFormats;
};

// State of the reading of the specification file.
struct SpecReadState {
  int16_t nextFormat;  // the running count of Format entries plus one (starts at 1)
  int16_t processOrderSeen;
  int16_t keyOrderSeen;
  int16_t layoutCounter;  // the next input-layout number to hand out
  int16_t lastLayout;     // the number handed out last
};

struct StanHandle {
  char magic[4];                                   // "STAN"
  ClassSummary *patternClassFlags[kMaxProcesses];  // one per pattern
  char processName[kMaxProcesses][kProcessNameSize];
  char *processDictFile[kMaxProcesses];
  char *processPatternFile[kMaxProcesses];
  char *processClassFile[kMaxProcesses];
  char sepList[kMaxProcesses][kCharListSize];
  char stripList[kMaxProcesses][kCharListSize];
  // Four work buffers of kWorkBufferSize characters.
  char *outputChunk;     // text on its way to the output file, a buffer at a time
  char *normalizedLine;  // the record line just read, normalized
  char *workingString;   // what an action's sources fill and its stores write
  char *recordText;      // the record as one text (item mode, or a line-delimited record)
  char *specLine;
  char *specLineCopy;
  char *keyDictFile[kMaxKeys];
  char *keyName[kMaxKeys];
  int16_t keyLength[kMaxKeys];
  int16_t keyCount;
  // The process whose match key makes up each key (-1: none), found by
  // name at the first record's key string.
  int16_t keyProcess[kMaxKeys];
  bool keyProcessesFound;
  int16_t inputLayout[kMaxProcesses];
  char inFileName[kFileNameSize];
  char outFileName[kFileNameSize];
  char auxOutFileName[kAuxFileNameSize];
  void *inFile;
  void *outFile;
  void *auxOutFile;
  // Processes that name the same dictionary file share its name, length
  // and record buffer (the pointers of the later ones equal the first's).
  char *processMatchKeyContents[kMaxProcesses];
  int16_t processMatchKeyLength[kMaxProcesses];
  int16_t processFirstFormat[kMaxProcesses];  // 0: no field specifications; -1: no such process
  int16_t processOrder[kMaxProcesses];
  int16_t processCount;
  int16_t patternCount[kMaxProcesses];  // pattern lines plus one
  int16_t debug;
  int16_t interactive;
  int16_t valueFileCount;
  int16_t formatCount;
  int16_t recordSize;
  int16_t outRecordSize;
  int16_t linesInRecord;
  int16_t cleanupInput;
  int32_t skipCount;
  int32_t testCount;
  char classTableName[kMaxProcesses][kClassTableNameSize];
  char *processMatchKeyFields[kMaxProcesses];  // its dictionary's field names, joined
  char *processDictName[kMaxProcesses];  // its dictionary's name in the match-key context
  KeptDictionary processDictionary[kMaxProcesses];  // that dictionary, found once by name
  Format formats[kFormatSlots];
  Pattern **patterns[kMaxProcesses];              // patternCount pointers
  PatternAction **patternActions[kMaxProcesses];  // per pattern: its list, or null
  PostAction *postActions[kMaxProcesses];
  ValueFile valueFiles[kValueFileSlots];
  UserVariables userVars;
  char recordType;     // 'A', 'U' or 'B'
  char itemDelimiter;  // 0 = none
  char lineDelimiter;
  char recordDelimiter;
  AuxList *auxOutputList;  // what MOVE puts into the auxiliary output file
  CompiledPrograms *programs;
  VORN_MatchKeyContext *mkContext;  // the caller's: dictionaries and lookup tables
  TkControlBlock *tkContext;        // the tokenizer's token tables
  StanRuntimeState runtime;
  int16_t itemMode;  // 1: a record's lines form one text, laid out by the formats of line 1
  int16_t moveCount;
  int16_t patternErrors;
  int16_t specLineNumber;
  SpecReadState reading;
  int16_t upperCaseLiterals;
  int16_t subRoutineCount[kMaxProcesses];
  int16_t subRoutineCallCount[kMaxProcesses];
  SubRoutine *subRoutines[kMaxProcesses];
  SubRoutineCall *subRoutineCalls[kMaxProcesses];
  char *formattedFieldText[kMaxProcesses];  // the process's field of the record being standardized
};

// True for a handle that carries the "STAN" tag.
bool isStanHandle(const StanHandle *stan);

// Walks the processes: 0, 1, 2 while processFirstFormat is not -1.
inline bool processExists(const StanHandle *stan, int process) {
  return process < kMaxProcesses && stan->processFirstFormat[process] != -1;
}

}  // namespace vorn

// The type hosts hold (opaque in the exported header).
struct VORN_StanHandle : vorn::StanHandle {};

#endif
