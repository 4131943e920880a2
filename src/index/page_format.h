// The byte layout of an index file: the header block, the directory page,
// the header that every page carries, and little-endian field access.
#ifndef VORN_INDEX_PAGE_FORMAT_H
#define VORN_INDEX_PAGE_FORMAT_H

#include <cstdint>

namespace vorn {

constexpr uint32_t kPageSize = 1024;
constexpr uint32_t kPageHeaderSize = 16;
constexpr uint32_t kPageDataSize = kPageSize - kPageHeaderSize;  // 1008

constexpr uint32_t kFileMagic = 0x19AECE41;
constexpr uint32_t kVersionWritten = 1600;
constexpr uint32_t kVersionAlsoRead = 1700;

// The header block at offset 0: magic, version, creator name, user metadata.
constexpr uint32_t kHeaderMagicOffset = 0;
constexpr uint32_t kHeaderVersionOffset = 4;
constexpr uint32_t kCreatorOffset = 8;
constexpr int kCreatorLength = 255;   // significant characters of the 256-byte area
constexpr uint32_t kMetadataOffset = 264;
constexpr int kMetadataLength = 759;  // significant characters of the 760-byte area

// Page n lies at 1024 * (n + 1).  Page 0 is the directory page, so 0 also
// means "no page" in every page link.  Seeks take a signed 32-bit offset,
// which bounds the highest page a file can hold.
constexpr uint32_t kNoPage = 0;
constexpr uint32_t kMaxPageNumber = 0x7FFFFFFFu / kPageSize - 2;

enum PageType : uint8_t {
  kBucketPage = 0,
  kNodePage = 1,
  kFreePage = 2,
  kRelationPage = 3,
  kBitmapPage = 4,
  kDirectoryPage = 5,
};

// The common page header.
constexpr uint32_t kPageNumberOffset = 0;
constexpr uint32_t kNextPageOffset = 4;
constexpr uint32_t kPreviousPageOffset = 8;
constexpr uint32_t kUsedOffset = 12;
constexpr uint32_t kIndexNumberOffset = 14;
constexpr uint32_t kPageTypeOffset = 15;

// The directory page (page 0).
constexpr uint32_t kDirFirstFreeOffset = 16;
constexpr uint32_t kDirLastPageOffset = 20;
constexpr uint32_t kDirExtensionOffset = 24;
constexpr uint32_t kDirSequenceCountOffset = 26;
constexpr uint32_t kDirRootsOffset = 28;
constexpr int kMaxSequences = 249;

inline uint32_t get32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void put32(uint8_t *p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

inline uint16_t get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline void put16(uint8_t *p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline uint32_t pageNumberOf(const uint8_t *page) { return get32(page + kPageNumberOffset); }
inline uint32_t nextPageOf(const uint8_t *page) { return get32(page + kNextPageOffset); }
inline uint32_t previousPageOf(const uint8_t *page) { return get32(page + kPreviousPageOffset); }
inline uint16_t usedOf(const uint8_t *page) { return get16(page + kUsedOffset); }
inline uint8_t indexNumberOf(const uint8_t *page) { return page[kIndexNumberOffset]; }
inline uint8_t pageTypeOf(const uint8_t *page) { return page[kPageTypeOffset]; }

inline void setNextPage(uint8_t *page, uint32_t next) { put32(page + kNextPageOffset, next); }
inline void setPreviousPage(uint8_t *page, uint32_t previous) { put32(page + kPreviousPageOffset, previous); }
inline void setUsed(uint8_t *page, uint16_t used) { put16(page + kUsedOffset, used); }

inline uint32_t dirFirstFree(const uint8_t *dir) { return get32(dir + kDirFirstFreeOffset); }
inline uint32_t dirLastPage(const uint8_t *dir) { return get32(dir + kDirLastPageOffset); }
inline uint16_t dirExtension(const uint8_t *dir) { return get16(dir + kDirExtensionOffset); }
inline uint16_t dirSequenceCount(const uint8_t *dir) { return get16(dir + kDirSequenceCountOffset); }
inline uint32_t dirRoot(const uint8_t *dir, int number) { return get32(dir + kDirRootsOffset + 4 * number); }

}  // namespace vorn

#endif
