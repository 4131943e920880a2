// The handle's table of value and convert files.
#include "standardizer/compiler/value_files.h"

#include <cstring>

#include "frame/callbacks.h"
#include "frame/text.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {

// Keeps one open stream per file name for a handle and counts its users, so asking twice for a
// name yields the same stream. Entries are appended, and a closed one keeps its place with a null
// stream that the name search skips.
int useValueFile(StanHandle *stan, const char *name, int openMessage, void **stream) {
  if (std::strlen(name) >= static_cast<size_t>(kValueFileNameSize)) return 98;
  for (int i = 0; i < stan->valueFileCount; ++i) {
    ValueFile &file = stan->valueFiles[i];
    if (file.stream != nullptr && std::strcmp(file.name, name) == 0) {
      ++file.refCount;
      *stream = file.stream;
      return 0;
    }
  }
  // With 9 entries, 9 + 1 reaches kValueFileSlots and the call returns 100, so the last slot stays
  // empty.
  if (stan->valueFileCount + 1 >= kValueFileSlots) return 100;
  void *opened = cbFopen(name, "r");
  if (opened == nullptr) return openMessage;
  // The count grows only after a successful open, so a failed one leaves the table unchanged.
  ValueFile &file = stan->valueFiles[stan->valueFileCount++];
  file.stream = opened;
  copyText(file.name, sizeof file.name, name);
  file.refCount = 1;
  *stream = opened;
  return 0;
}

void releaseValueFile(StanHandle *stan, void *stream) {
  if (stream == nullptr) return;
  for (int i = 0; i < stan->valueFileCount; ++i) {
    ValueFile &file = stan->valueFiles[i];
    if (file.stream != stream) continue;
    if (--file.refCount <= 0) {
      cbFclose(file.stream);
      file.stream = nullptr;
    }
    return;
  }
}

// Ignores the reference counts, so streams obtained from the table must not be used afterwards.
void closeAllValueFiles(StanHandle *stan) {
  for (int i = 0; i < stan->valueFileCount; ++i) {
    if (stan->valueFiles[i].stream != nullptr) cbFclose(stan->valueFiles[i].stream);
    stan->valueFiles[i].stream = nullptr;
  }
}

}  // namespace vorn
