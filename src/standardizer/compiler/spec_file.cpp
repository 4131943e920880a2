// The reading loop over the specification file, the dispatch of its
// commands, and the checks once the whole file is read.
#include "standardizer/compiler/spec_file.h"

#include <cstring>

#include "frame/callbacks.h"
#include "frame/text.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// The commands that ProcessMisc handles, with their two-letter codes.
struct MiscCommand {
  // Compared exactly with the upper-cased command, so it must be in capitals.
  const char *word;
  const char *code;
};

// A new row also needs a branch on its code in commandMisc, and an entry in takesAnyOperands
// unless the command has exactly one operand.
const MiscCommand kMiscCommands[] = {
    {"INFILE", "FL"},     {"DEBUG", "DB"},        {"INTERACTIVE", "IN"}, {"RECORD", "RD"},
    {"OUTRECORD", "OR"},  {"TYPE", "TP"},         {"LINESINREC", "LR"},  {"OUTFILE", "OF"},
    {"AUXOUTFILE", "AF"}, {"MOVE", "MV"},         {"DELIMITER", "DL"},   {"SKIP", "SK"},
    {"TEST", "TS"},       {"PROCESSORDER", "PO"}, {"KEYORDER", "KO"},    {"PROCESSFILE", "PF"},
};

// Handles one cut line; false when the compile ends at once.
bool dispatchCommand(StanHandle *stan, SpecLine *line) {
  const char *command = line->upper.operands[0];
  if (std::strcmp(command, "STANDARDIZE") == 0) return commandStandardize(stan, line);
  if (std::strcmp(command, "SEPLIST") == 0) return commandCharList(stan, line, true);
  if (std::strcmp(command, "STRIPLIST") == 0) return commandCharList(stan, line, false);
  if (std::strcmp(command, "CLEANUPINPUT") == 0) {
    stan->cleanupInput = 1;
    return true;
  }
  for (const MiscCommand &misc : kMiscCommands) {
    if (std::strcmp(command, misc.word) == 0) return commandMisc(stan, line, misc.code);
  }
  // An unknown command ends the compile at once, unlike a bad operand, which only marks the line.
  printCompileMessage(36);
  printFollowUp(stan->specLine);
  return false;
}

// The checks of the record settings at the end of the file.
int checkRecordSettings(StanHandle *stan, const SpecLine *line) {
  if (stan->recordSize > kMaxRecordSize) {
    printCompileMessage(37);
    return 1;
  }
  if (stan->recordDelimiter != 0 && stan->lineDelimiter != 0) {
    printCompileMessage(38);
    return 1;
  }
  int16_t status = line->upper.status;
  if (stan->recordSize == 0) {
    reportAtSpecLine(stan, 39);
    // Raises the status to at least kLineError without lowering a higher one.
    status = status > kLineError ? status : kLineError;
  }
  if (status != kLineGood) {
    reportAtSpecLine(stan, 40);
    return 1;
  }
  return 0;
}

}  // namespace

void specLineError(StanHandle *stan, SpecLine *line, int message) {
  reportAtSpecLine(stan, message);
  // Only a good status is replaced, so kLineStopReading is not weakened by a later error.
  if (line->upper.status == kLineGood) line->upper.status = kLineError;
}

int readSpecFile(StanHandle *stan, const char *specFile) {
  void *file = specFile != nullptr ? cbFopen(specFile, "r") : nullptr;
  if (file == nullptr) {
    printCompileMessage(29);
    return 1;
  }
  SpecLine line;
  line.upper.status = kLineGood;
  bool goOn = true;
  while (goOn && line.upper.status != kLineStopReading &&
         cbFgets(stan->specLine, kSpecLineSize, file) != nullptr) {
    std::memcpy(stan->specLineCopy, stan->specLine, kSpecLineSize);
    ++stan->specLineNumber;
    int cutError = -1;
    int ignored = -1;
    bool words = cutCommandLine(stan->specLine, true, &line.upper, &cutError);
    if (cutError >= 0 && !namesFiles(line.upper.operands[0])) specLineError(stan, &line, cutError);
    if (!words) continue;
    cutCommandLine(stan->specLine, false, &line.asWritten, &ignored);
    goOn = dispatchCommand(stan, &line);
  }
  cbFclose(file);
  if (!goOn) return 1;
  finishFormats(stan);
  return checkRecordSettings(stan, &line);
}

}  // namespace vorn
