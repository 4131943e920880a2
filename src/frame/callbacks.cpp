// The callback table, its defaults over the C runtime, and the wrappers.
#include "frame/callbacks.h"

#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vorn {

// Routes memory, file and console services through one process-wide table of untyped function
// pointers. cbReset fills the table with the C runtime's defaults, a host may replace single
// slots, and the wrappers cast a slot back to its type and call it. The slots are null until
// cbReset has run, and most wrappers call theirs unchecked, so the library must be started first.
// Streams travel as void pointers, which lets a host use a stream type of its own; only the
// defaults here take them for a FILE.
VORN_Callback callbackTable[VORN_CB_COUNT];
// Set by startLibrary and cleared by endLibrary. While it is nonzero, another start returns early
// and so keeps the slots a host has set.
int libraryStarted = 0;

namespace {

void *defaultMalloc(size_t size) { return std::malloc(size); }
void *defaultRealloc(void *block, size_t size) { return std::realloc(block, size); }
void defaultFree(void *block) { std::free(block); }
void *defaultFopen(const char *path, const char *mode) { return std::fopen(path, mode); }
int defaultFclose(void *stream) { return std::fclose(static_cast<FILE *>(stream)); }
int defaultFflush(void *stream) { return std::fflush(static_cast<FILE *>(stream)); }
int defaultFeof(void *stream) { return std::feof(static_cast<FILE *>(stream)); }
int defaultFseek(void *stream, int32_t offset, int32_t origin) {
  return std::fseek(static_cast<FILE *>(stream), offset, origin);
}
void defaultRewind(void *stream) { std::rewind(static_cast<FILE *>(stream)); }
int defaultFgetc(void *stream) { return std::fgetc(static_cast<FILE *>(stream)); }
char *defaultFgets(char *buffer, int32_t size, void *stream) {
  return std::fgets(buffer, size, static_cast<FILE *>(stream));
}
size_t defaultFread(void *buffer, size_t size, size_t count, void *stream) {
  return std::fread(buffer, size, count, static_cast<FILE *>(stream));
}
size_t defaultFwrite(const void *buffer, size_t size, size_t count, void *stream) {
  return std::fwrite(buffer, size, count, static_cast<FILE *>(stream));
}
// The text is already formatted, so fputs prints it as it stands: a percent sign in it is not read
// as a conversion, and no newline is added.
void defaultPrintf(const char *text) { std::fputs(text, stdout); }
int defaultRemove(const char *path) { return std::remove(path); }
int defaultFsync(void *stream) {
  FILE *file = static_cast<FILE *>(stream);
  // The stream's own buffer is flushed first, since fsync reaches only what the kernel already
  // has. A failure of either step gives -1.
  return std::fflush(file) == 0 && fsync(fileno(file)) == 0 ? 0 : -1;
}
int defaultLock(void *stream, int32_t mode) {
  // Mode 0 unlocks, 1 asks for a shared lock and any other value for an exclusive one. LOCK_NB
  // makes a lock held elsewhere return -1 at once instead of waiting.
  int operation = mode == 0 ? LOCK_UN : mode == 1 ? LOCK_SH | LOCK_NB : LOCK_EX | LOCK_NB;
  return flock(fileno(static_cast<FILE *>(stream)), operation) == 0 ? 0 : -1;
}

// Reads at an offset without moving the stream (pread), on a stream the
// default open made.
size_t readAtOffset(void *stream, void *buffer, size_t size, int64_t offset) {
  // Going to the descriptor passes by the stream's buffer, so bytes written to the stream but not
  // yet flushed are not seen here.
  int descriptor = fileno(static_cast<FILE *>(stream));
  size_t done = 0;
  // pread may return less than asked, so the loop goes on until the size is reached, the file ends
  // or an error occurs. Reading 100 bytes at offset 50 of a 120-byte file gets 70, then 0, and
  // returns 70.
  while (done < size) {
    ssize_t got = pread(descriptor, static_cast<char *>(buffer) + done, size - done, static_cast<off_t>(offset + done));
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// The cast is unchecked: Fn must be the type the slot was filled with, or the call is undefined.
template <typename Fn>
Fn slot(int index) {
  return reinterpret_cast<Fn>(callbackTable[index]);
}

// Callers name Fn explicitly, so the compiler checks a default's signature against the slot's type
// before the cast erases it.
template <typename Fn>
VORN_Callback untyped(Fn function) {
  return reinterpret_cast<VORN_Callback>(function);
}

// Whether the streams are the default ones, which pread may read: a host's
// own streams are read through its seek and read.
bool streamsAreDefault() {
  // All three must be defaults: with a foreign open the pointer may not be a FILE at all, and a
  // replaced seek or read would be passed by. The table is compared on each call, so a changed
  // slot counts from the next read.
  return callbackTable[VORN_CB_FOPEN] == untyped<VORNCB_FopenFn>(defaultFopen) &&
         callbackTable[VORN_CB_FSEEK] == untyped<VORNCB_FseekFn>(defaultFseek) &&
         callbackTable[VORN_CB_FREAD] == untyped<VORNCB_FreadFn>(defaultFread);
}

}  // namespace

// A block must be resized and freed by the allocator that made it, so the three memory slots
// should change together and not while blocks are outstanding.
void *cbMalloc(size_t size) { return slot<VORNCB_MallocFn>(VORN_CB_MALLOC)(size); }
void *cbRealloc(void *block, size_t size) {
  return slot<VORNCB_ReallocFn>(VORN_CB_REALLOC)(block, size);
}
void cbFree(void *block) {
  if (block != nullptr) slot<VORNCB_FreeFn>(VORN_CB_FREE)(block);
}
void *cbFopen(const char *path, const char *mode) {
  return slot<VORNCB_FopenFn>(VORN_CB_FOPEN)(path, mode);
}
int cbFclose(void *stream) { return slot<VORNCB_FcloseFn>(VORN_CB_FCLOSE)(stream); }
int cbFflush(void *stream) { return slot<VORNCB_FflushFn>(VORN_CB_FFLUSH)(stream); }
int cbFeof(void *stream) { return slot<VORNCB_FeofFn>(VORN_CB_FEOF)(stream); }
int cbFseek(void *stream, int32_t offset, int32_t origin) {
  return slot<VORNCB_FseekFn>(VORN_CB_FSEEK)(stream, offset, origin);
}
void cbRewind(void *stream) { slot<VORNCB_RewindFn>(VORN_CB_REWIND)(stream); }
int cbFgetc(void *stream) { return slot<VORNCB_FgetcFn>(VORN_CB_FGETC)(stream); }
char *cbFgets(char *buffer, int32_t size, void *stream) {
  return slot<VORNCB_FgetsFn>(VORN_CB_FGETS)(buffer, size, stream);
}
size_t cbFread(void *buffer, size_t size, size_t count, void *stream) {
  return slot<VORNCB_FreadFn>(VORN_CB_FREAD)(buffer, size, count, stream);
}
size_t cbFwrite(const void *buffer, size_t size, size_t count, void *stream) {
  return slot<VORNCB_FwriteFn>(VORN_CB_FWRITE)(buffer, size, count, stream);
}
void cbPrintf(const char *text) {
  if (callbackTable[VORN_CB_PRINTF] != nullptr) slot<VORNCB_PrintfFn>(VORN_CB_PRINTF)(text);
}
void cbFprintf(void *stream, const char *text) {
  if (callbackTable[VORN_CB_FPRINTF] != nullptr)
    slot<VORNCB_FprintfFn>(VORN_CB_FPRINTF)(stream, text);
}

int cbRemove(const char *path) {
  // An empty slot reports failure because the file is still there, whereas cbFsync and cbLock
  // report success so that their callers carry on without the service.
  if (callbackTable[VORN_CB_REMOVE] == nullptr) return -1;
  return slot<VORNCB_RemoveFn>(VORN_CB_REMOVE)(path);
}
int cbFsync(void *stream) {
  if (callbackTable[VORN_CB_FSYNC] == nullptr) return 0;
  return slot<VORNCB_FsyncFn>(VORN_CB_FSYNC)(stream);
}
int cbLock(void *stream, int32_t mode) {
  if (callbackTable[VORN_CB_LOCK] == nullptr) return 0;
  return slot<VORNCB_LockFn>(VORN_CB_LOCK)(stream, mode);
}

size_t cbReadAt(void *stream, void *buffer, size_t size, int64_t offset) {
  if (streamsAreDefault()) return readAtOffset(stream, buffer, size, offset);
  // The seek slot takes a 32-bit offset, so one above 2147483647 reads nothing instead of being
  // cut to a wrong position. This path leaves the stream moved.
  if (offset > INT32_MAX || cbFseek(stream, static_cast<int32_t>(offset), 0) != 0) return 0;
  // An item size of 1 makes the returned count a count of bytes.
  return cbFread(buffer, 1, size, stream);
}

}  // namespace vorn

// Replaces a host's functions in the slots listed here. startLibrary calls it, so a host sets its
// own after the start, and again after an end and a new start.
void vorn::cbReset() {
  callbackTable[VORN_CB_MALLOC] = untyped<VORNCB_MallocFn>(defaultMalloc);
  callbackTable[VORN_CB_REALLOC] = untyped<VORNCB_ReallocFn>(defaultRealloc);
  callbackTable[VORN_CB_FREE] = untyped<VORNCB_FreeFn>(defaultFree);
  callbackTable[VORN_CB_FOPEN] = untyped<VORNCB_FopenFn>(defaultFopen);
  callbackTable[VORN_CB_FCLOSE] = untyped<VORNCB_FcloseFn>(defaultFclose);
  callbackTable[VORN_CB_FFLUSH] = untyped<VORNCB_FflushFn>(defaultFflush);
  callbackTable[VORN_CB_FEOF] = untyped<VORNCB_FeofFn>(defaultFeof);
  callbackTable[VORN_CB_FSEEK] = untyped<VORNCB_FseekFn>(defaultFseek);
  callbackTable[VORN_CB_REWIND] = untyped<VORNCB_RewindFn>(defaultRewind);
  callbackTable[VORN_CB_FGETC] = untyped<VORNCB_FgetcFn>(defaultFgetc);
  callbackTable[VORN_CB_FGETS] = untyped<VORNCB_FgetsFn>(defaultFgets);
  callbackTable[VORN_CB_FREAD] = untyped<VORNCB_FreadFn>(defaultFread);
  callbackTable[VORN_CB_FWRITE] = untyped<VORNCB_FwriteFn>(defaultFwrite);
  callbackTable[VORN_CB_PRINTF] = untyped<VORNCB_PrintfFn>(defaultPrintf);
  callbackTable[VORN_CB_REMOVE] = untyped<VORNCB_RemoveFn>(defaultRemove);
  callbackTable[VORN_CB_FSYNC] = untyped<VORNCB_FsyncFn>(defaultFsync);
  callbackTable[VORN_CB_LOCK] = untyped<VORNCB_LockFn>(defaultLock);
}
