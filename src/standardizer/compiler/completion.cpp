// The second half of VORN_asStanComp: classification tables, output keys
// and dictionaries, the fields of the auxiliary output, the pattern files,
// and the files the handle keeps open.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "standardizer/compiler/compile.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/dictionaries.h"
#include "standardizer/compiler/stan_handle.h"
#include "tokenizer/tokenizer.h"

namespace vorn {
namespace {

// Loads one table for each process and stops at the first failure, returning 1. Index 6 of
// "ClsTbl0" is its digit, so process 2 gets the name "ClsTbl2"; the scheme has room for a single
// digit only.
int loadClassTables(StanHandle *stan) {
  for (int p = 0; processExists(stan, p); ++p) {
    copyText(stan->classTableName[p], kClassTableNameSize, "ClsTbl0");
    stan->classTableName[p][6] = static_cast<char>('0' + p);
    int errorRow = 0;
    int code = tkLoadClassTable(stan->mkContext->registry, stan->classTableName[p],
                                stan->processClassFile[p], &errorRow);
    if (code != kTkOk) {
      char text[kTkCodeTextSize];
      tkCodeText(code, text, sizeof text);
      msgPrint("%s  file: %s\n", text, stan->processClassFile[p]);
      if (code == kTkInvalidEntry) msgPrint("row number %d\n", errorRow);
      return 1;
    }
  }
  return 0;
}

// The process whose dictionary holds each match-key field of the MOVE list.
int resolveAuxFields(StanHandle *stan) {
  if (stan->auxOutFileName[0] == '\0') return 0;
  stan->auxOutputList->count = stan->moveCount;
  for (int i = 0; i < stan->moveCount; ++i) {
    AuxItem &item = stan->auxOutputList->outputs[i];
    if (item.text != nullptr) continue;
    char value[kFieldLengthMax + 1];
    for (int p = 0; item.process < 0 && processExists(stan, p); ++p) {
      int32_t code = mkGet(stan->mkContext, stan->processDictName[p], item.field, value);
      if (code == 0) item.process = static_cast<int16_t>(p);
      if (code != 0 && code != kMkFieldNotFound) {
        printCompileMessage(41);
        return 1;
      }
    }
    if (item.process < 0) {
      printCompileMessage(42);
      printFollowUp(item.field);
      return 1;
    }
  }
  return 0;
}

int allocateFormattedFields(StanHandle *stan) {
  for (int p = 0; processExists(stan, p); ++p) {
    stan->postActions[p] = nullptr;
    stan->formattedFieldText[p] = allocZeroed<char>(kFormattedFieldSize);
    if (stan->formattedFieldText[p] == nullptr) {
      printCompileMessage(43);
      return 1;
    }
  }
  return 0;
}

// formats[1] is looked at only after linesInRecord has shown that there is more than one line.
void setItemMode(StanHandle *stan) {
  stan->itemMode = stan->itemDelimiter != 0 && stan->linesInRecord > 1 &&
                   stan->formats[1].lineFrom == 0 && stan->lineDelimiter == 0;
}

// Opens a file the handle writes; a failure is reported.
bool openOutput(const char *name, void **stream) {
  *stream = cbFopen(name, "w");
  if (*stream != nullptr) return true;
  printCompileMessage(kMsgOutputFileNotOpened);
  printFollowUp(name);
  return false;
}

// The files the handle keeps.  An OUTFILE that cannot be opened fails the
// compile, since every output line would be lost; the auxiliary file, which
// the runtime never writes, is only reported.
int openFiles(StanHandle *stan) {
  if (stan->inFileName[0] != '\0' && !stan->interactive)
    stan->inFile = cbFopen(stan->inFileName, "r");
  if (stan->outFileName[0] != '\0' && !openOutput(stan->outFileName, &stan->outFile)) return 1;
  if (stan->auxOutFileName[0] != '\0') openOutput(stan->auxOutFileName, &stan->auxOutFile);
  return 0;
}

}  // namespace

int compileCompanionFiles(StanHandle *stan, int16_t *keyLength) {
  if (loadClassTables(stan) != 0 || defaultKeys(stan) != 0 ||
      mkDictionaries(stan, keyLength) != 0 || resolveAuxFields(stan) != 0 ||
      allocateFormattedFields(stan) != 0) {
    return 1;
  }
  if (buildPatternsActions(stan) != 0) return 1;
  setItemMode(stan);
  return openFiles(stan);
}

}  // namespace vorn
