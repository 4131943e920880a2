// The commands of the specification file other than STANDARDIZE and MOVE:
// record settings, file names, delimiters, the separator and strip lists,
// and the orders of processes and keys.
#include <cstring>
#include <initializer_list>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/spec_file.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// Applies single specification commands to the standardizer handle. commandMisc takes a two-letter
// code, checks the operand count, then stores the setting or passes the line to a setter;
// commandCharList reads the separator and strip lists straight from the raw line. Keywords and
// numbers come from the upper-cased cut, names from the cut as written. A wrong operand usually
// just marks the line and reading goes on, while a false return ends the compile at once, as when
// memory runs out.
bool isCode(const char *code, const char *candidate) { return std::strcmp(code, candidate) == 0; }

// The commands whose operand count is free.
bool takesAnyOperands(const char *code) {
  for (const char *free : {"DL", "IN", "DB", "PO", "PF", "KO", "MV"}) {
    if (isCode(code, free)) return true;
  }
  return false;
}

// A number operand: digits only, else message 10.
bool numberOperand(StanHandle *stan, SpecLine *line, int32_t *value) {
  if (readDigits(line->upper.operands[1], value)) return true;
  specLineError(stan, line, 10);
  return false;
}

void setNumber(StanHandle *stan, SpecLine *line, const char *code) {
  int32_t value = 0;
  if (!numberOperand(stan, line, &value)) return;
  // Record sizes and the line count are held in 16 bits, so 40000 is stored as 32767 instead of
  // wrapping; the skip and test counts keep the full 32-bit value.
  if (isCode(code, "RD")) stan->recordSize = saturateToInt16(value);
  if (isCode(code, "OR")) stan->outRecordSize = saturateToInt16(value);
  if (isCode(code, "LR")) stan->linesInRecord = saturateToInt16(value);
  if (isCode(code, "SK")) stan->skipCount = value;
  if (isCode(code, "TS")) stan->testCount = value;
}

void setRecordType(StanHandle *stan, SpecLine *line) {
  const char *type = line->upper.operands[1];
  if (std::strcmp(type, "ASCII") == 0) {
    stan->recordType = 'A';
  } else if (std::strcmp(type, "UNIX") == 0) {
    stan->recordType = 'U';
  } else if (std::strcmp(type, "BINARY") == 0) {
    stan->recordType = 'B';
  } else {
    specLineError(stan, line, 17);
  }
}

// Expects the operand as written: the four names match regardless of case, and other text yields
// its first character.
char delimiterCharacter(const char *name) {
  if (strCmpNoCase(name, "COMMA") == 0) return ',';
  if (strCmpNoCase(name, "SPACE") == 0) return ' ';
  if (strCmpNoCase(name, "TAB") == 0) return '\t';
  if (strCmpNoCase(name, "NEWLINE") == 0) return '\n';
  return name[0];
}

void setDelimiter(StanHandle *stan, SpecLine *line) {
  const char *which = line->upper.operands[1];
  char *target = nullptr;
  if (std::strcmp(which, "ITEM") == 0) target = &stan->itemDelimiter;
  if (std::strcmp(which, "LINE") == 0) target = &stan->lineDelimiter;
  if (std::strcmp(which, "RECORD") == 0) target = &stan->recordDelimiter;
  if (target == nullptr) return;
  // DELIMITER is exempt from the operand count check in commandMisc, so the character's presence
  // has to be checked here.
  if (line->upper.count < 3) {
    specLineError(stan, line, kMsgDelimiterCharacter);
    return;
  }
  *target = delimiterCharacter(line->asWritten.operands[2]);
}

void setProcessOrder(StanHandle *stan, SpecLine *line) {
  stan->reading.processOrderSeen = 1;
  int names = line->asWritten.count - 1;
  if (names < 1 || names > kMaxProcesses) {
    specLineError(stan, line, 19);
    return;
  }
  for (int k = 1; k <= names; ++k) {
    const char *name = line->asWritten.operands[k];
    stan->processOrder[k - 1] = static_cast<int16_t>(processNamed(stan, name, std::strlen(name)));
    if (stan->processOrder[k - 1] == -1) {
      printCompileMessage(20);
      printFollowUp(name);
    }
  }
}

bool setKeyOrder(StanHandle *stan, SpecLine *line) {
  stan->reading.keyOrderSeen = 1;
  int names = line->asWritten.count - 1;
  if (names < 1 || names > kMaxKeys) {
    specLineError(stan, line, 21);
    return true;
  }
  stan->keyCount = static_cast<int16_t>(names);
  for (int k = 0; k < names; ++k) {
    const char *name = line->asWritten.operands[k + 1];
    char *keyName = dupText(name);
    if (keyName == nullptr ||
        !replaceFileName(&stan->keyDictFile[k], name, std::strlen(name), "DCT")) {
      cbFree(keyName);
      reportAtSpecLine(stan, 156);
      return false;
    }
    cbFree(stan->keyName[k]);
    stan->keyName[k] = keyName;
  }
  return true;
}

}  // namespace

int processNamed(const StanHandle *stan, const char *name, size_t length) {
  for (int p = 0; p < stan->processCount; ++p) {
    const char *processName = stan->processName[p];
    if (std::strlen(processName) == length && std::memcmp(processName, name, length) == 0) return p;
  }
  return -1;
}

bool commandMisc(StanHandle *stan, SpecLine *line, const char *code) {
  if (isCode(code, "FL") || isCode(code, "OF") || isCode(code, "AF")) {
    setFileName(stan, line, code);
    return true;
  }
  if (!takesAnyOperands(code) && line->upper.count != 2) {
    specLineError(stan, line, 16);
    return true;
  }
  if (isCode(code, "DB")) stan->debug = 1;
  if (isCode(code, "IN")) stan->interactive = 1;
  if (isCode(code, "RD") || isCode(code, "OR") || isCode(code, "LR") || isCode(code, "SK") ||
      isCode(code, "TS")) {
    setNumber(stan, line, code);
  }
  if (isCode(code, "TP")) setRecordType(stan, line);
  if (isCode(code, "DL")) setDelimiter(stan, line);
  if (isCode(code, "PO")) setProcessOrder(stan, line);
  if (isCode(code, "KO")) return setKeyOrder(stan, line);
  if (isCode(code, "PF")) return setProcessFiles(stan, line);
  if (isCode(code, "MV")) {
    if (stan->auxOutFileName[0] == '\0') {
      specLineError(stan, line, 18);
    } else {
      commandMove(stan, line);
    }
  }
  return true;
}

bool commandCharList(StanHandle *stan, SpecLine *line, bool separators) {
  // The list belongs to the process declared last, at index processCount - 1, so one must exist
  // already.
  if (stan->processCount == 0) {
    specLineError(stan, line, separators ? kMsgSeplistBeforeProcess : kMsgStriplistBeforeProcess);
    return true;
  }
  // The uncut copy is read so that blanks and letter case between the quotes are kept.
  const char *p = stan->specLineCopy;
  while (*p == ' ' || *p == '\t') ++p;
  // Steps over the command word: SEPLIST has 7 letters, STRIPLIST 9.
  p += separators ? 7 : 9;
  while (*p == ' ' || *p == '\t') ++p;
  const char *end = *p == '"' ? p + 1 : nullptr;
  // Looks for the closing quote; a backslash before a quote skips both characters, and both stay
  // in the stored list. A missing opening or closing quote leaves end null.
  while (end != nullptr && *end != '"') {
    if (*end == '\0')
      end = nullptr;
    else if (*end == '\\' && end[1] == '"')
      end += 2;
    else
      ++end;
  }
  if (end == nullptr) {
    printCompileMessage(33);
    return false;
  }
  size_t length = static_cast<size_t>(end - (p + 1));
  // One byte is kept for the terminator, so the longest list has kCharListSize - 1 characters.
  if (length >= static_cast<size_t>(kCharListSize)) {
    printCompileMessage(separators ? 34 : 35);
    return false;
  }
  char *list =
      separators ? stan->sepList[stan->processCount - 1] : stan->stripList[stan->processCount - 1];
  std::memcpy(list, p + 1, length);
  list[length] = '\0';
  return true;
}

}  // namespace vorn
