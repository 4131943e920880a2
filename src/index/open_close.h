// Opening a sequence by its catalogue name, flushing, closing and
// removing it, and the refusal to change a file opened for reading only.
#ifndef VORN_INDEX_OPEN_CLOSE_H
#define VORN_INDEX_OPEN_CLOSE_H

#include <cstdint>

#include "index/index_handle.h"

namespace vorn {

// Loads the catalogue when none is loaded (from catalogueText, or the
// file "indxname.xrf" when that is null) and opens the sequence name,
// making its file or the sequence itself when write access finds them
// missing.  The handle, or null; code is set either way.
Index *openIndex(const char *name, const FileCreation &creation, int bufferCount, const char *const *catalogueText,
                 const char *creator, int32_t accessMode, int *code);
// Ends one use of the handle; the last flushes the file and frees the
// handle (and closes the file with the file's last open sequence): 0 or 9.
int closeIndex(Index *index);
// Ends one use of the handle without writing; the file's changes since its
// last flush are dropped and its other handles can no longer flush it.
void abandonIndex(Index *index);
// Returns every page of the handle's sequence to the free list and takes
// it out of the directory; the handle stays open for closeIndex.  0, 9
// (nothing is freed when a page of the file cannot be read) or the code of
// a failed flush.
int dropSequence(Index *index);

// Inserts the handle's cached triples, then writes the file's dirty pages,
// the root pages of its open sequences and its directory: 0 or 9.
int flushHandle(Index *index);
// True (after a message naming operation) when the file is read only.
bool refusesWrites(Index *index, const char *operation);

}  // namespace vorn

#endif
