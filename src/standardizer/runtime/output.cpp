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

// The output line on its way to the file slot: gathered in the handle's
// output chunk, and written whenever the chunk is full and at the end.  A
// line that fits the chunk is laid out in it at once.
struct LineWriter {
  StanHandle *stan;
  size_t used;
};

constexpr size_t kChunkRoom = kWorkBufferSize - 1;

void flushLine(LineWriter &w) {
  if (w.used == 0) return;
  w.stan->outputChunk[w.used] = '\0';
  cbFprintf(w.stan->outFile, w.stan->outputChunk);
  w.used = 0;
}

// Appends length characters of text, or as many blanks when text is null.
void putText(LineWriter &w, const char *text, size_t length) {
  while (length > 0) {
    size_t piece = length < kChunkRoom - w.used ? length : kChunkRoom - w.used;
    if (text != nullptr) {
      std::memcpy(w.stan->outputChunk + w.used, text, piece);
      text += piece;
    } else {
      std::memset(w.stan->outputChunk + w.used, ' ', piece);
    }
    w.used += piece;
    length -= piece;
    if (w.used == kChunkRoom) flushLine(w);
  }
}

// Appends length characters of text to out (size bytes) at *used; what
// does not fit is cut, once with a message.
void appendCut(char *out, size_t size, size_t *used, const char *text, size_t length, bool *cut) {
  // The >= keeps a byte for the terminator: with size 10 and 7 used, 3 more characters do not fit
  // and 2 are copied. Once the buffer is full the length becomes 0, so later calls add nothing.
  if (*used + length >= size) {
    if (!*cut) msgPrint("output cut to %d characters\n", static_cast<int>(size - 1));
    *cut = true;
    length = size - 1 - *used;
  }
  std::memcpy(out + *used, text, length);
  *used += length;
  out[*used] = '\0';
}

// Takes the lowest-numbered process that matches either way, so a dictionary file name beginning
// with keyName wins over an exact process name further on.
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
  size_t total = keyLength + recordLength;
  size_t width = stan->outRecordSize > 0 ? static_cast<size_t>(stan->outRecordSize) : 0;
  size_t padding = total < width ? width - total : 0;
  LineWriter w = {stan, 0};
  if (total + padding < kChunkRoom) {
    char *chunk = stan->outputChunk;
    if (keyLength > 0) std::memcpy(chunk, key, keyLength);
    std::memcpy(chunk + keyLength, record, recordLength);
    std::memset(chunk + total, ' ', padding);
    chunk[total + padding] = '\n';
    w.used = total + padding + 1;
  } else {
    putText(w, key, keyLength);
    putText(w, record, recordLength);
    putText(w, nullptr, padding);
    putText(w, "\n", 1);
  }
  flushLine(w);
}

void buildKeyString(StanHandle *stan, char *keys) {
  size_t used = 0;
  bool cut = false;
  keys[0] = '\0';
  if (!stan->keyProcessesFound) {
    for (int k = 0; k < stan->keyCount && k < kMaxKeys; ++k) {
      stan->keyProcess[k] = static_cast<int16_t>(stan->keyName[k] != nullptr ? keyProcess(stan, stan->keyName[k]) : -1);
    }
    stan->keyProcessesFound = true;
  }
  for (int k = 0; k < stan->keyCount && k < kMaxKeys; ++k) {
    if (stan->keyName[k] == nullptr) continue;
    int p = stan->keyProcess[k];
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
