// Standardizing one record: the record through every process of a
// standardizer handle, from reading to the key string.
#include <cstring>

#include "frame/messages.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "standardizer/runtime/codes.h"
#include "standardizer/runtime/engine.h"
#include "standardizer/runtime/input.h"
#include "standardizer/runtime/output.h"
#include "standardizer/standardizer.h"

namespace vorn {
namespace {

// A field this long or longer is not copied into formattedFieldText by cutField; a shorter one
// fits with its terminator.
constexpr size_t kFormattedFieldMax = kFormattedFieldSize - 1;

// Reading codes that mean damaged input or a missing facility: the record
// fails with that code, whatever of it was laid out.
bool isReadingFault(int32_t code) {
  // Other codes do not stop a record that has text: standardizeRecord still processes one that
  // arrives with kStanTestReached, for example.
  return code == kStanInputOpen || code == kStanTooLong || code == kStanNotImplemented;
}

// Clears the match keys of the processes that will run.
int32_t clearMatchKeys(StanHandle *stan) {
  for (int i = 0; i < stan->processCount && i < kMaxProcesses; ++i) {
    int p = stan->processOrder[i];
    if (p < 0 || p >= kMaxProcesses) continue;
    // Checked before any process runs, because cutField and shareFieldLength use this value as an
    // index into formats.
    if (stan->processFirstFormat[p] == -1) return kStanFewFormats;
    MatchKeyDictionary *dictionary = nullptr;
    int32_t code =
        mkResolveKept(stan->mkContext, stan->processDictName[p], &stan->processDictionary[p], &dictionary);
    if (code != kMkOk) {
      printMatchKeyText(code);
      return kStanMkClear;
    }
    mkClearRecord(dictionary);
    // One byte more than the key length, so the terminator is cleared too; the buffer must hold
    // that many.
    std::memset(stan->processMatchKeyContents[p], 0,
                static_cast<size_t>(stan->processMatchKeyLength[p]) + 1);
  }
  return kStanOk;
}

// Cuts the process's field out of the formatted record into field
// (kRecordSize bytes) and records its length on the process's first format.
void cutField(StanHandle *stan, int process, const char *record, char *field) {
  int first = stan->processFirstFormat[process];
  size_t recordLength = std::strlen(record);
  size_t start = 0;
  size_t length = recordLength;
  // A first format of 0 skips this block, and the whole record becomes the field.
  if (first > 0) {
    size_t sum = 0;
    int steps = 0;
    // Adds up the widths along the chain of formats, which ends at a link of 0 or less or out of
    // range; the step count stops a chain that loops back on itself.
    for (int f = first; f > 0 && f < kFormatSlots && steps < kFormatSlots; f = stan->formats[f].next, ++steps) {
      if (stan->formats[f].slotWidth > 0) sum += static_cast<size_t>(stan->formats[f].slotWidth);
    }
    int position = stan->formats[first].outPosition;
    // outPosition counts from 1. With position 11, widths 20 and 15 and a record of 30 characters,
    // start is 10, 20 characters remain, and the sum of 35 is cut to 20. A sum of 0 also takes all
    // that remains.
    start = position > 1 ? static_cast<size_t>(position - 1) : 0;
    if (start > recordLength) start = recordLength;
    size_t remaining = recordLength - start;
    length = sum == 0 || sum > remaining ? remaining : sum;
  }
  std::memcpy(field, record + start, length);
  field[length] = '\0';
  if (length < kFormattedFieldMax && stan->formattedFieldText[process] != nullptr) {
    std::memcpy(stan->formattedFieldText[process], field, length + 1);
  }
  stan->formats[first].textLength = static_cast<int16_t>(length);
}

// A process that shares an earlier one's input has that field's length.
void shareFieldLength(StanHandle *stan, int process, int owner) {
  // The owner's length must already be set, which holds because runProcesses handles the owner's
  // slot earlier in the same pass.
  stan->formats[stan->processFirstFormat[process]].textLength =
      stan->formats[stan->processFirstFormat[owner]].textLength;
}

void emptyUserVariables(StanHandle *stan) {
  for (auto &value : stan->userVars.values) value[0] = '\0';
}

// Runs the processes in their order and stops at the first failing code; output lines of the
// processes before it are already written by then.
int32_t runProcesses(StanHandle *stan, const char *record) {
  char fields[kMaxProcesses][kRecordSize];
  int fieldOf[kMaxProcesses];  // by order slot: the slot whose field it uses
  for (int i = 0; i < stan->processCount && i < kMaxProcesses; ++i) {
    int p = stan->processOrder[i];
    fieldOf[i] = i;
    // The slot's field stays unfilled, but no later slot can share it, since the search below
    // applies the same range check to q.
    if (p < 0 || p >= kMaxProcesses) continue;
    for (int earlier = 0; earlier < i; ++earlier) {
      int q = stan->processOrder[earlier];
      if (q >= 0 && q < kMaxProcesses && stan->inputLayout[q] == stan->inputLayout[p]) {
        // Points at the slot that did the cutting. With layouts 5, 7, 5 in order, slot 2 gets 0
        // and reuses fields[0].
        fieldOf[i] = fieldOf[earlier];
        break;
      }
    }
    bool shares = fieldOf[i] != i;
    // Emptied for each process, so that values set by one do not reach the next.
    emptyUserVariables(stan);
    if (shares) {
      shareFieldLength(stan, p, stan->processOrder[fieldOf[i]]);
    } else {
      cutField(stan, p, record, fields[i]);
    }
    int32_t code = runPatternProgram(stan, p, fields[fieldOf[i]], shares);
    if (code != kStanOk) return code;
    writeOutputLine(stan, p, record);
  }
  return kStanOk;
}

}  // namespace

bool isCompiled(const StanHandle *stan) {
  if (stan->patternErrors != 0 || stan->outputChunk == nullptr || stan->normalizedLine == nullptr || stan->workingString == nullptr ||
      stan->recordText == nullptr || stan->mkContext == nullptr || stan->tkContext == nullptr ||
      stan->programs == nullptr) {
    return false;
  }
  // Process numbers are taken from 0 up to the first that does not exist.
  for (int p = 0; processExists(stan, p); ++p) {
    if (stan->processDictName[p] == nullptr || stan->processMatchKeyContents[p] == nullptr) return false;
  }
  return true;
}

int32_t standardizeRecord(StanHandle *stan, char *record, char *keys, char *aux, int16_t *firstCall,
                          char *rawRecord) {
  // Comes before getInput, so this failure uses up no input and leaves firstCall set.
  if (stan->outFileName[0] != '\0' && stan->outFile == nullptr) return kStanOutputOpen;
  int32_t code = getInput(stan, record, rawRecord);
  bool empty = record[0] == '\0';
  bool first = *firstCall != 0;
  *firstCall = 0;
  // Must precede the tests for an empty record, which would otherwise report a reading fault as
  // end of input.
  if (isReadingFault(code)) return code;
  if (first && code != kStanOk && empty) {
    msgPrint("input file is empty\n");
    return kStanEndOfInput;
  }
  if (empty) {
    if (code == kStanTestReached) msgPrint("Number of records processed == TEST (minus any SKIPped)\n");
    return kStanEndOfInput;
  }
  // Clearing comes first so that no match key of the previous record remains; keys and aux are
  // built only once every process has succeeded.
  code = clearMatchKeys(stan);
  if (code == kStanOk) code = runProcesses(stan, record);
  if (code != kStanOk) return code;
  buildKeyString(stan, keys);
  if (stan->auxOutFileName[0] != '\0') return buildAuxOutput(stan, aux, rawRecord);
  return kStanOk;
}

}  // namespace vorn
