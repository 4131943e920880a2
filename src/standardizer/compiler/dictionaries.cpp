// The match-key dictionaries of the processes and the output keys: which
// keys a record gets, the loading of each dictionary into the context, and
// the lengths and field names read from the dictionary files.
#include "standardizer/compiler/dictionaries.h"

#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

constexpr int kDictionaryLineSize = 256;  // 255 characters and the terminator
constexpr int kFieldNamesPerLine = 2;

// What reading a dictionary file gave.
struct DictionaryLengths {
  int32_t total;
  bool failed;
};

bool isCountedLine(const char *line) {
  if (line[0] == '\\' || line[0] == ';') return false;
  if (line[0] != '\0' && (line[1] == ';' || (line[1] != '\0' && line[2] == ';'))) return false;
  for (const char *p = line; *p != '\0'; ++p) {
    if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t') return true;
  }
  return false;
}

// The field length of a counted line: the first run of digits from the
// fourth character on, before any ';'; -1 with the message out when it is
// too long.
int32_t fieldLength(const char *line, bool checkLimit) {
  size_t length = std::strlen(line);
  size_t i = 3;
  while (i < length && line[i] != ';' && !(line[i] >= '0' && line[i] <= '9')) ++i;
  int32_t value = 0;
  int digits = 0;
  for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    if (++digits == 4) {
      printCompileMessage(47);
      printFollowUp(line);
      return -1;
    }
  }
  if (checkLimit && value > kMaxFieldLength) {
    msgPrint(compileMessage(195), kMaxFieldLength);
    printFollowUp(line);
    return -1;
  }
  return value;
}

// Sums the field lengths of a dictionary file, and collects the names of
// its fields into names when it is not null.
DictionaryLengths readLengths(const char *fileName, bool checkLimit, char **names) {
  DictionaryLengths result = {0, false};
  void *file = cbFopen(fileName, "r");
  if (file == nullptr) {
    printCompileMessage(46);
    printFollowUp(fileName);
    return {0, true};
  }
  PlainArray<char> collected = {};
  char line[kDictionaryLineSize];
  while (!result.failed && cbFgets(line, sizeof line, file) != nullptr) {
    if (!isCountedLine(line)) continue;
    int32_t length = fieldLength(line, checkLimit);
    if (length < 0) {
      result.failed = true;
      break;
    }
    result.total += length;
    for (int i = 0; names != nullptr && i < kFieldNamesPerLine; ++i) {
      char c = line[i] >= 'a' && line[i] <= 'z' ? static_cast<char>(line[i] - 'a' + 'A') : line[i];
      if (c == '\n' || c == '\r' || c == '\0') c = ' ';
      if (!collected.push(c)) {
        printCompileMessage(162);
        result.failed = true;
      }
    }
  }
  cbFclose(file);
  if (names != nullptr && !result.failed) {
    *names = collected.push('\0') ? collected.items : nullptr;
    if (*names == nullptr) {
      printCompileMessage(162);
      result.failed = true;
    }
  }
  if (names == nullptr || result.failed) collected.release();
  return result;
}

void addLength(int16_t *total, int32_t length) {
  if (total == nullptr) return;
  int32_t sum = *total + length;
  *total = static_cast<int16_t>(sum > INT16_MAX ? INT16_MAX : sum);
}

// The process before p that names the same dictionary file, or -1.
int sameDictionaryBefore(const StanHandle *stan, int p) {
  for (int earlier = 0; earlier < p; ++earlier) {
    if (std::strcmp(stan->processDictFile[earlier], stan->processDictFile[p]) == 0) return earlier;
  }
  return -1;
}

// The dictionary name of a file: the name without its last four characters.
char *dictionaryName(const char *fileName) {
  size_t length = std::strlen(fileName);
  return dupText(fileName, length > 4 ? length - 4 : 0);
}

int loadProcessDictionary(StanHandle *stan, int p, int16_t *keyLength) {
  const char *fileName = stan->processDictFile[p];
  stan->processDictName[p] = dictionaryName(fileName);
  if (stan->processDictName[p] == nullptr) {
    printCompileMessage(158);
    return 1;
  }
  const char *name = stan->processDictName[p];
  int32_t code = mkDictLoad(stan->mkContext, name, name, fileName);
  if (code != 0) {
    char text[65];
    mkCodeText(code, text);
    msgPrint("%s  file: %s\n", text, fileName);
    return 1;
  }
  DictionaryLengths lengths = readLengths(fileName, true, &stan->processMatchKeyFields[p]);
  if (lengths.failed) return 1;
  addLength(&stan->processMatchKeyLength[p], lengths.total);
  addLength(keyLength, lengths.total);
  int16_t recordLength = 0;
  mkRecordLength(stan->mkContext, name, &recordLength);
  int16_t room =
      recordLength > stan->processMatchKeyLength[p] ? recordLength : stan->processMatchKeyLength[p];
  stan->processMatchKeyContents[p] = allocZeroed<char>(static_cast<size_t>(room) + 1);
  if (stan->processMatchKeyContents[p] == nullptr) {
    printCompileMessage(48);
    return 1;
  }
  return 0;
}

// Whether a key is some process's: by its name or its dictionary name.
bool keyOfAProcess(const StanHandle *stan, const char *keyName) {
  for (int p = 0; processExists(stan, p); ++p) {
    if (std::strcmp(stan->processName[p], keyName) == 0) return true;
    const char *dictionary = stan->processDictName[p];
    if (dictionary != nullptr && std::strncmp(keyName, dictionary, std::strlen(dictionary)) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

int defaultKeys(StanHandle *stan) {
  if (stan->reading.keyOrderSeen) return 0;
  int16_t keys = 0;
  for (int p = 0; processExists(stan, p); ++p) {
    if (sameDictionaryBefore(stan, p) >= 0) continue;
    stan->keyName[keys] = dupText(stan->processName[p]);
    stan->keyDictFile[keys] = dupText(stan->processDictFile[p]);
    if (stan->keyName[keys] == nullptr || stan->keyDictFile[keys] == nullptr) {
      printCompileMessage(159);
      return 1;
    }
    ++keys;
  }
  stan->keyCount = keys;
  return 0;
}

int mkDictionaries(StanHandle *stan, int16_t *keyLength) {
  for (int p = 0; processExists(stan, p); ++p) {
    int same = sameDictionaryBefore(stan, p);
    if (same < 0) {
      if (loadProcessDictionary(stan, p, keyLength) != 0) return 1;
      continue;
    }
    stan->processDictName[p] = stan->processDictName[same];
    stan->processMatchKeyLength[p] = stan->processMatchKeyLength[same];
    stan->processMatchKeyContents[p] = stan->processMatchKeyContents[same];
    stan->processMatchKeyFields[p] = dupText(stan->processMatchKeyFields[same]);
    if (stan->processMatchKeyFields[p] == nullptr) {
      printCompileMessage(162);
      return 1;
    }
  }
  for (int k = 0; k < stan->keyCount; ++k) {
    if (keyOfAProcess(stan, stan->keyName[k])) continue;
    DictionaryLengths lengths = readLengths(stan->keyDictFile[k], false, nullptr);
    if (lengths.failed) return 1;
    addLength(&stan->keyLength[k], lengths.total);
    addLength(keyLength, lengths.total);
  }
  return 0;
}

}  // namespace vorn
