// The process-wide callback table and the thin wrappers through which the
// library reaches memory, streams and the console.  No other code of the
// library calls the C runtime for these services.
#ifndef VORN_FRAME_CALLBACKS_H
#define VORN_FRAME_CALLBACKS_H

#include <cstddef>
#include <cstdint>

#include "vorn/frame.h"

namespace vorn {

extern VORN_Callback callbackTable[VORN_CB_COUNT];
extern int libraryStarted;

// Puts the C runtime's defaults into every slot.
void cbReset();

void *cbMalloc(size_t size);
void *cbRealloc(void *block, size_t size);
void cbFree(void *block);                 // skips a null block
void *cbFopen(const char *path, const char *mode);
int cbFclose(void *stream);
int cbFflush(void *stream);
int cbFeof(void *stream);
int cbFseek(void *stream, int32_t offset, int32_t origin);
void cbRewind(void *stream);
int cbFgetc(void *stream);
char *cbFgets(char *buffer, int32_t size, void *stream);
size_t cbFread(void *buffer, size_t size, size_t count, void *stream);
size_t cbFwrite(const void *buffer, size_t size, size_t count, void *stream);
void cbPrintf(const char *text);          // nothing when the slot is empty
void cbFprintf(void *stream, const char *text);  // nothing when the slot is empty
int cbRemove(const char *path);           // -1 when the slot is empty
int cbFsync(void *stream);                // 0, syncing nothing, when the slot is empty
int cbLock(void *stream, int32_t mode);   // 0, locking nothing, when the slot is empty
// Reads size bytes at offset: the count read.  On the default streams
// without moving them (pread); on a host's own, through its seek and read.
size_t cbReadAt(void *stream, void *buffer, size_t size, int64_t offset);

}  // namespace vorn

#endif
