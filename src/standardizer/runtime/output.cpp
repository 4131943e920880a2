// The output line of a process, the key string and the auxiliary output.
#include "standardizer/runtime/output.h"

#include <cstring>

#include "frame/callbacks.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "standardizer/runtime/codes.h"

namespace vorn {
namespace {

// A control character at the end of the line gives its place to the line
// end; a printable one, of the code page's upper half too, stays.
bool keepsItsPlace(unsigned char c) { return c >= 32 && c != 127; }

// Writes length characters of text through the file slot, a work buffer at a time.
void writeText(StanHandle *stan, const char *text, size_t length) {
  char *chunk = stan->outputChunk;
  while (length > 0) {
    size_t piece = length < kWorkBufferSize - 1 ? length : kWorkBufferSize - 1;
    std::memcpy(chunk, text, piece);
    chunk[piece] = '\0';
    cbFprintf(stan->outFile, chunk);
    text += piece;
    length -= piece;
  }
}

void writeBlanks(StanHandle *stan, size_t count) {
  std::memset(stan->workingString, ' ', kWorkBufferSize);
  while (count > 0) {
    size_t piece = count < kWorkBufferSize - 1 ? count : kWorkBufferSize - 1;
    writeText(stan, stan->workingString, piece);
    count -= piece;
  }
}

// Appends length characters of text to out (size bytes) at *used; what
// does not fit is cut, once with a message.
void appendCut(char *out, size_t size, size_t *used, const char *text, size_t length, bool *cut) {
  if (*used + length >= size) {
    if (!*cut) msgPrint("output cut to %d characters\n", static_cast<int>(size - 1));
    *cut = true;
    length = size - 1 - *used;
  }
  std::memcpy(out + *used, text, length);
  *used += length;
  out[*used] = '\0';
}

int keyProcess(const StanHandle *stan, const char *keyName) {
  size_t length = std::strlen(keyName);
  for (int p = 0; processExists(stan, p); ++p) {
    const char *dictFile = stan->processDictFile[p];
    if (std::strcmp(stan->processName[p], keyName) == 0) return p;
    if (dictFile != nullptr && std::strncmp(dictFile, keyName, length) == 0) return p;
  }
  return -1;
}

}  // namespace

void writeOutputLine(StanHandle *stan, int process, const char *record) {
  if (stan->outFile == nullptr) return;
  const char *key = stan->processMatchKeyContents[process];
  size_t keyLength = key != nullptr ? std::strlen(key) : 0;
  size_t recordLength = std::strlen(record);
  if (recordLength > 0 && !keepsItsPlace(static_cast<unsigned char>(record[recordLength - 1]))) {
    --recordLength;
  } else if (recordLength == 0 && keyLength > 0 &&
             !keepsItsPlace(static_cast<unsigned char>(key[keyLength - 1]))) {
    --keyLength;
  }
  writeText(stan, key, keyLength);
  writeText(stan, record, recordLength);
  size_t total = keyLength + recordLength;
  size_t width = stan->outRecordSize > 0 ? static_cast<size_t>(stan->outRecordSize) : 0;
  if (total < width) writeBlanks(stan, width - total);
  cbFprintf(stan->outFile, "\n");
}

void buildKeyString(const StanHandle *stan, char *keys) {
  size_t used = 0;
  bool cut = false;
  keys[0] = '\0';
  for (int k = 0; k < stan->keyCount && k < kMaxKeys; ++k) {
    if (stan->keyName[k] == nullptr) continue;
    int p = keyProcess(stan, stan->keyName[k]);
    if (p >= 0 && stan->processMatchKeyContents[p] != nullptr) {
      const char *key = stan->processMatchKeyContents[p];
      appendCut(keys, kKeysSize, &used, key, static_cast<size_t>(stan->processMatchKeyLength[p]), &cut);
      continue;
    }
    for (int i = 0; i < stan->keyLength[k]; ++i) appendCut(keys, kKeysSize, &used, " ", 1, &cut);
  }
}

int32_t buildAuxOutput(StanHandle *stan, char *aux, const char *rawRecord) {
  size_t used = 0;
  bool cut = false;
  aux[0] = '\0';
  const AuxList *list = stan->auxOutputList;
  for (int i = 0; list != nullptr && i < list->count && i < kMaxMoveItems; ++i) {
    const AuxItem &item = list->outputs[i];
    const char *part = item.text;
    char field[kFieldLengthMax + 1];
    if (part == nullptr) {
      int p = item.process;
      int32_t code = p >= 0 && p < kMaxProcesses && stan->processDictName[p] != nullptr
                         ? mkGet(stan->mkContext, stan->processDictName[p], item.field, field)
                         : static_cast<int32_t>(kMkNameInvalid);
      if (code != kMkOk) {
        printMatchKeyText(code);
        return kStanMkClear;
      }
      strTrim(field);
      part = field;
    } else if (std::strcmp(part, kOriginalRecordItem) == 0) {
      part = rawRecord;
    }
    appendCut(aux, kAuxSize, &used, part, std::strlen(part), &cut);
  }
  return kStanOk;
}

}  // namespace vorn
