// The handle's table of value and convert files.
#include "standardizer/compiler/value_files.h"

#include <cstring>

#include "frame/callbacks.h"
#include "frame/text.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// Room for a name beside the pattern file: a pattern file's name comes
// from one specification line.
constexpr size_t kBesideNameSize = kSpecLineSize + kValueFileNameSize;

// The entry that holds the file of this name open, or null.
ValueFile *openEntry(StanHandle *stan, const char *name) {
  for (int i = 0; i < stan->valueFileCount; ++i) {
    ValueFile &file = stan->valueFiles[i];
    if (file.stream != nullptr && std::strcmp(file.name, name) == 0) return &file;
  }
  return nullptr;
}

bool tableIsFull(const StanHandle *stan) { return stan->valueFileCount + 1 >= kValueFileSlots; }

int share(ValueFile *file, void **stream, const char **openedName) {
  ++file->refCount;
  *stream = file->stream;
  *openedName = file->name;
  return 0;
}

// Enters a stream just opened; when it cannot be entered it is closed.
int enter(StanHandle *stan, const char *name, void *opened, void **stream,
          const char **openedName) {
  int message = tableIsFull(stan) ? 100 : std::strlen(name) >= kValueFilePathSize ? 98 : 0;
  if (message != 0) {
    cbFclose(opened);
    return message;
  }
  ValueFile &file = stan->valueFiles[stan->valueFileCount++];
  file.stream = opened;
  copyText(file.name, sizeof file.name, name);
  file.refCount = 1;
  *stream = opened;
  *openedName = file.name;
  return 0;
}

// name in the folder of the pattern file; false when the pattern file
// names no folder, name is absolute, or the two do not fit.
bool besidePatternFile(const char *patternFile, const char *name, char *beside) {
  const char *slash = std::strrchr(patternFile, '/');
  if (slash == nullptr || name[0] == '/') return false;
  size_t folder = static_cast<size_t>(slash + 1 - patternFile);
  size_t length = std::strlen(name);
  if (folder + length >= kBesideNameSize) return false;
  std::memcpy(beside, patternFile, folder);
  std::memcpy(beside + folder, name, length + 1);
  return true;
}

}  // namespace

int useValueFile(StanHandle *stan, const char *patternFile, const char *name, int openMessage,
                 void **stream, const char **openedName) {
  if (std::strlen(name) >= static_cast<size_t>(kValueFileNameSize)) return 98;
  char beside[kBesideNameSize];
  if (besidePatternFile(patternFile, name, beside)) {
    if (ValueFile *file = openEntry(stan, beside)) return share(file, stream, openedName);
    void *opened = cbFopen(beside, "r");
    if (opened != nullptr) return enter(stan, beside, opened, stream, openedName);
  }
  if (ValueFile *file = openEntry(stan, name)) return share(file, stream, openedName);
  if (tableIsFull(stan)) return 100;
  void *opened = cbFopen(name, "r");
  if (opened == nullptr) return openMessage;
  return enter(stan, name, opened, stream, openedName);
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
