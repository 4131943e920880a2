// The header block at the start of an index file: magic, version, the
// creator name and the user's metadata.
#ifndef VORN_INDEX_HEADER_BLOCK_H
#define VORN_INDEX_HEADER_BLOCK_H

#include <cstdint>

#include "index/file_format.h"

namespace vorn {

struct HeaderBlock {
  uint8_t bytes[kPageSize];
};

// Reads the block at offset 0 and leaves the creator name and the metadata
// as trimmed, NUL-terminated texts inside their areas.
bool readHeaderBlock(void *stream, HeaderBlock *header);
// Writes a new block: blanks, magic, version 1600 and the creator name.
bool writeNewHeaderBlock(void *stream, const char *creator);

// The operations on the header block of the file at path, without opening
// an index.  Whether it is an index file made by creator (case-sensitive).
bool isIndexFileOf(const char *path, const char *creator);
// Copies at most length characters of the metadata and a NUL to
// destination: 0, or 3 when the file cannot be opened or read.
int readMetadata(const char *path, char *destination, int32_t length);
// Stores the first 759 characters of text as the metadata: 0, 3 or 9.
int writeMetadata(const char *path, const char *text);

inline bool headerIsValid(const HeaderBlock &header) {
  uint32_t version = headerVersionOf(header.bytes);
  return headerMagicOf(header.bytes) == kFileMagic && (version == kVersionWritten || version == kVersionAlsoRead);
}
inline const char *headerCreator(const HeaderBlock &header) { return creatorArea(header.bytes); }
inline const char *headerMetadata(const HeaderBlock &header) { return metadataArea(header.bytes); }

}  // namespace vorn

#endif
