// Reading and writing the header block, and the three operations that work
// on it without opening an index.
#include "index/header_block.h"

#include <cstring>

#include "frame/callbacks.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "index/return_codes.h"

namespace vorn {

// The seek to 0 lets callers pass a stream at any position. Success means only that a full page
// was read: magic and version are not checked here, which is left to headerIsValid.
bool readHeaderBlock(void *stream, HeaderBlock *header) {
  if (stream == nullptr) {
    msgPrintShort("Have file pointer\n");
    return false;
  }
  if (cbFseek(stream, 0, 0) != 0) return false;
  if (cbFread(header->bytes, kPageSize, 1, stream) != 1) return false;
  // Trimming changes the copy in memory only; the file keeps its blank padding.
  strCutTrim(creatorArea(header->bytes), kCreatorLength);
  strCutTrim(metadataArea(header->bytes), kMetadataLength);
  return true;
}

// The name is copied without a NUL and cut at kCreatorLength; the blanks behind it are its
// padding. The stream ends up just past the block, where writeNewFile goes on writing without a
// seek.
bool writeNewHeaderBlock(void *stream, const char *creator) {
  HeaderBlock header;
  std::memset(header.bytes, ' ', kPageSize);
  setHeaderStart(header.bytes);
  size_t length = std::strlen(creator);
  if (length > static_cast<size_t>(kCreatorLength)) length = kCreatorLength;
  std::memcpy(creatorArea(header.bytes), creator, length);
  return cbFseek(stream, 0, 0) == 0 && cbFwrite(header.bytes, kPageSize, 1, stream) == 1;
}

namespace {

// Opens path and reads its header block; null when either fails.
void *openWithHeader(const char *path, const char *mode, HeaderBlock *header) {
  void *stream = cbFopen(path, mode);
  if (stream == nullptr) return nullptr;
  if (!readHeaderBlock(stream, header)) {
    cbFclose(stream);
    return nullptr;
  }
  return stream;
}

}  // namespace

bool isIndexFileOf(const char *path, const char *creator) {
  HeaderBlock header;
  void *stream = openWithHeader(path, "rb", &header);
  if (stream == nullptr) return false;
  cbFclose(stream);
  // The stream is already closed: header is a full copy, so nothing here needs the file.
  return headerIsValid(header) && std::strcmp(headerCreator(header), creator) == 0;
}

int readMetadata(const char *path, char *destination, int32_t length) {
  HeaderBlock header;
  void *stream = openWithHeader(path, "rb", &header);
  if (stream == nullptr) return kDbNotFound;
  cbFclose(stream);
  // A null destination turns the call into a mere test that the file can be opened and its block
  // read.
  if (destination == nullptr) return kDbOk;
  const char *text = headerMetadata(header);
  size_t textLength = std::strlen(text);
  // destination needs room for length + 1 bytes. With the text "abc", length 2 gives "ab" and
  // length 10 gives "abc", each with a NUL; a negative length counts as 0 and stores just the NUL.
  size_t wanted = length < 0 ? 0 : static_cast<size_t>(length);
  size_t copied = wanted <= textLength ? wanted : textLength;
  std::memcpy(destination, text, copied);
  destination[copied] = '\0';
  return kDbOk;
}

int writeMetadata(const char *path, const char *text) {
  HeaderBlock header;
  void *stream = openWithHeader(path, "r+b", &header);
  if (stream == nullptr) return kDbNotFound;
  // Blanking from the end of the name to the end of the page removes the NULs that trimming put
  // into the copy, and the old metadata, so a shorter new text keeps no tail of a longer one. With
  // a null text the metadata simply ends up blank.
  size_t nameEnd = kCreatorOffset + std::strlen(headerCreator(header));
  std::memset(header.bytes + nameEnd, ' ', kPageSize - nameEnd);
  if (text != nullptr) {
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kMetadataLength)) length = kMetadataLength;
    std::memcpy(metadataArea(header.bytes), text, length);
  }
  // The flush belongs to the test, so a write error that shows up only when buffered data goes out
  // is still reported as kDbNoSpace.
  bool written = cbFseek(stream, 0, 0) == 0 && cbFwrite(header.bytes, kPageSize, 1, stream) == 1 &&
                 cbFflush(stream) == 0;
  cbFclose(stream);
  if (written) return kDbOk;
  msgPrintShort("Invalid write, header block of %s, VORN_dbSetMetadata.  Check for available disk space\n", path);
  return kDbNoSpace;
}

}  // namespace vorn
