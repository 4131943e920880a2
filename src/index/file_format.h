// The format of an index file NAME and of its rollback journal
// NAME-journal: every byte of both, and the accessors through which every
// reader and writer of the index reaches them.  All integers are
// little-endian; offsets are from the start of the block or page.
//
// The index file is a header block of 1024 bytes followed by pages of 1024
// bytes.  Page n lies at byte 1024 * (n + 1) (pageOffset): the header block
// holds no page number, so the directory can be page 0, and since no link
// ever leads to the directory, 0 also means "no page" in every page link.
// Seeks take a signed 32-bit offset, which bounds the highest page number.
//
// Header block, at offset 0
//     0     4  magic 0x19AECE41
//     4     4  version: 1600 written; 1600 and 1700 read
//     8   256  creator name, blank-padded, no NUL; 255 characters count
//   264   760  user metadata, blank-padded, no NUL; 759 characters count
//
// Page header, the first 16 bytes of every page
//     0     4  the page's own number, checked on every read and write
//     4     4  next page of its chain (free list, overflow, node pages, bitmap), 0: none
//     8     4  previous page of the same chain, 0: none
//    12     2  used: bytes of entries in a bucket page, the pointer count
//              in the first page of a bitmap, else 0
//    14     1  number of the sequence that owns the page, 0 in free pages
//    15     1  page type: 0 bucket, 1 node, 2 free, 3 relation, 4 bitmap, 5 directory
//
// Directory page, page 0 (the other header fields are 0)
//    16     4  first page of the free list, 0: empty
//    20     4  last page: the highest page the file holds
//    24     2  extension: pages added each time the free list runs dry
//    26     2  sequence count
//    28  4*249 root page of sequence 0 .. 248, 0: no such sequence; the
//              table fills the page to its last byte
//
// Node page, type 1: 126 node slots of 8 bytes from offset 16, node
// number = ordinal * 126 + slot, where the root page is ordinal 0 and the
// further node pages, chained from the root page through next and back
// through previous, are ordinals 1 .. 100.  A node is two words:
//     0     4  first: 0xFFFFFFFF free, 0 leaf, else the child for hash bit 0
//     4     4  second: free, the next free node (0 ends the list); leaf,
//              its bucket page (0: none yet); inner, the child for bit 1
// In the root page, bytes 16 .. 39 hold the sequence's fields in place of
// slots 0 .. 2, so its first node is node 3, the root of the tree, and
// node number 0 never names a node:
//    16     4  key type: 1 S, 2 R, 3 U, 4 Z
//    20     4  first free node, 0: none
//    24     4  key bits: 16 short keys, 32 long keys
//    28     4  0
//    32     4  first free relation cell: its page, 0: none
//    36     4  first free relation cell: its index in that page
//    40     8  node 3, the tree root; slots 4 .. 125 follow
//
// Bucket page, type 0: entries packed from offset 16 without gaps, used
// bytes of them (at most 1008); a scan also stops at a key of length 0.
// Next and previous chain the leaf's page and its overflow pages.  An entry
// is strlen(key) + 9 bytes:
//     0  n + 1  the key with its NUL, 1 .. 83 characters
//   n+1     4  value: the record pointer, or the first page of the
//              relation or bitmap
//   n+5     1  kind: 0 direct pointer, 1 relation, 2 bitmap
//   n+6     1  relation: index of its first cell in the value's page, else 0
//   n+7     2  0
//
// Relation page, type 3: 22 cells of 44 bytes from offset 16; bytes
// 984 .. 1023 are unused.  A cell:
//     0  4*10  ten slots.  A last cell: pointers up to the first 0.  A
//              continued cell: nine pointers, and in slot 9 the page of
//              the next cell.  A free cell: in slot 0 the page of the next
//              free cell (0 ends the list)
//    40     1  state: 0 last, 3 continued, 5 free
//    41     1  continued or free: index of the next cell in its page
//    42     2  0
//
// Bitmap page, type 4: 1008 bytes = 8064 bits from offset 16, the most
// significant bit of each byte first.  Page k of a key's chain holds the
// record numbers 8064 k .. 8064 k + 8063; its first page keeps the
// pointer count in used (a count that reached 65535 stays there) and the
// key's bucket page in previous.
//
// Free page, type 2: a page header whose next links the free list.
//
// The journal NAME-journal (its protocol: journal.h)
//   header, 1040 bytes
//     0     4  magic 0x4C4E524A
//     4     4  kind: 1 rollback of an existing file, 2 creation of a new one
//     8     4  last page at the last completed flush
//    12     4  checksum of bytes 0 .. 11 and 16 .. 1039
//    16  1024  the directory page at the last completed flush (zeros for kind 2)
//   then records, 1032 bytes each
//     0     4  page number, 1 .. the header's last page
//     4  1024  the page's image at the last completed flush
//  1028     4  checksum of bytes 0 .. 1027, started from the header's checksum
#ifndef VORN_INDEX_FILE_FORMAT_H
#define VORN_INDEX_FILE_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorn {

inline uint32_t get32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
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

// ---- Pages and their numbers

constexpr uint32_t kPageSize = 1024;
constexpr uint32_t kPageHeaderSize = 16;
constexpr uint32_t kPageDataSize = kPageSize - kPageHeaderSize;  // 1008

constexpr uint32_t kNoPage = 0;
constexpr uint32_t kMaxPageNumber = 0x7FFFFFFFu / kPageSize - 2;

// The file offset of page; the header block lies in front of page 0.
inline int32_t pageOffset(uint32_t page) { return static_cast<int32_t>((page + 1) * kPageSize); }

// ---- The header block

constexpr uint32_t kFileMagic = 0x19AECE41;
constexpr uint32_t kVersionWritten = 1600;
constexpr uint32_t kVersionAlsoRead = 1700;

constexpr uint32_t kHeaderMagicOffset = 0;
constexpr uint32_t kHeaderVersionOffset = 4;
constexpr uint32_t kCreatorOffset = 8;
constexpr int kCreatorLength = 255;   // significant characters of the 256-byte area
constexpr uint32_t kMetadataOffset = 264;
constexpr int kMetadataLength = 759;  // significant characters of the 760-byte area

inline uint32_t headerMagicOf(const uint8_t *block) { return get32(block + kHeaderMagicOffset); }
inline uint32_t headerVersionOf(const uint8_t *block) { return get32(block + kHeaderVersionOffset); }
inline char *creatorArea(uint8_t *block) { return reinterpret_cast<char *>(block + kCreatorOffset); }
inline const char *creatorArea(const uint8_t *block) { return reinterpret_cast<const char *>(block + kCreatorOffset); }
inline char *metadataArea(uint8_t *block) { return reinterpret_cast<char *>(block + kMetadataOffset); }
inline const char *metadataArea(const uint8_t *block) { return reinterpret_cast<const char *>(block + kMetadataOffset); }

// The first eight bytes of a header block as version 1600 writes them.
inline void setHeaderStart(uint8_t *block) {
  put32(block + kHeaderMagicOffset, kFileMagic);
  put32(block + kHeaderVersionOffset, kVersionWritten);
}

// ---- The page header

enum PageType : uint8_t {
  kBucketPage = 0,
  kNodePage = 1,
  kFreePage = 2,
  kRelationPage = 3,
  kBitmapPage = 4,
  kDirectoryPage = 5,
};

constexpr uint32_t kPageNumberOffset = 0;
constexpr uint32_t kNextPageOffset = 4;
constexpr uint32_t kPreviousPageOffset = 8;
constexpr uint32_t kUsedOffset = 12;
constexpr uint32_t kIndexNumberOffset = 14;
constexpr uint32_t kPageTypeOffset = 15;

inline uint32_t pageNumberOf(const uint8_t *page) { return get32(page + kPageNumberOffset); }
inline uint32_t nextPageOf(const uint8_t *page) { return get32(page + kNextPageOffset); }
inline uint32_t previousPageOf(const uint8_t *page) { return get32(page + kPreviousPageOffset); }
inline uint16_t usedOf(const uint8_t *page) { return get16(page + kUsedOffset); }
inline uint8_t indexNumberOf(const uint8_t *page) { return page[kIndexNumberOffset]; }
inline uint8_t pageTypeOf(const uint8_t *page) { return page[kPageTypeOffset]; }

inline void setNextPage(uint8_t *page, uint32_t next) { put32(page + kNextPageOffset, next); }
inline void setPreviousPage(uint8_t *page, uint32_t previous) { put32(page + kPreviousPageOffset, previous); }
inline void setUsed(uint8_t *page, uint16_t used) { put16(page + kUsedOffset, used); }
inline void setIndexNumber(uint8_t *page, int indexNumber) { page[kIndexNumberOffset] = static_cast<uint8_t>(indexNumber); }
inline void setPageType(uint8_t *page, PageType type) { page[kPageTypeOffset] = type; }

// A zeroed page whose header names it and its type and owner.
inline void initPageHeader(uint8_t *page, uint32_t number, PageType type, int indexNumber) {
  std::memset(page, 0, kPageSize);
  put32(page + kPageNumberOffset, number);
  setIndexNumber(page, indexNumber);
  setPageType(page, type);
}

// ---- The directory page

constexpr uint32_t kDirFirstFreeOffset = 16;
constexpr uint32_t kDirLastPageOffset = 20;
constexpr uint32_t kDirExtensionOffset = 24;
constexpr uint32_t kDirSequenceCountOffset = 26;
constexpr uint32_t kDirRootsOffset = 28;
constexpr int kMaxSequences = 249;

inline uint32_t dirFirstFree(const uint8_t *dir) { return get32(dir + kDirFirstFreeOffset); }
inline uint32_t dirLastPage(const uint8_t *dir) { return get32(dir + kDirLastPageOffset); }
inline uint16_t dirExtension(const uint8_t *dir) { return get16(dir + kDirExtensionOffset); }
inline uint16_t dirSequenceCount(const uint8_t *dir) { return get16(dir + kDirSequenceCountOffset); }
inline uint32_t dirRoot(const uint8_t *dir, int number) { return get32(dir + kDirRootsOffset + 4 * number); }

inline void setDirFirstFree(uint8_t *dir, uint32_t page) { put32(dir + kDirFirstFreeOffset, page); }
inline void setDirLastPage(uint8_t *dir, uint32_t page) { put32(dir + kDirLastPageOffset, page); }
inline void setDirExtension(uint8_t *dir, uint16_t pages) { put16(dir + kDirExtensionOffset, pages); }
inline void setDirSequenceCount(uint8_t *dir, uint16_t count) { put16(dir + kDirSequenceCountOffset, count); }
inline void setDirRoot(uint8_t *dir, int number, uint32_t page) { put32(dir + kDirRootsOffset + 4 * number, page); }

// ---- Node pages and the root page

constexpr uint32_t kNodesPerPage = 126;
constexpr uint32_t kNodeSize = 8;
constexpr uint32_t kRootNode = 3;
constexpr uint32_t kFreeNodeMark = 0xFFFFFFFFu;

constexpr uint32_t kRootKeyTypeOffset = 16;
constexpr uint32_t kRootFreeNodeOffset = 20;
constexpr uint32_t kRootKeyBitsOffset = 24;
constexpr uint32_t kRootFreeCellPageOffset = 32;
constexpr uint32_t kRootFreeCellIndexOffset = 36;

// A node: a free node (first all bits set, second the next free node), a
// leaf (first 0, second its bucket page or 0) or an inner node (first and
// second the children for hash bit 0 and 1).
struct Node {
  uint32_t first;
  uint32_t second;
};

inline bool isLeaf(const Node &node) { return node.first == 0; }
inline bool isInner(const Node &node) { return node.first != 0 && node.first < 0x80000000u; }

inline Node nodeAt(const uint8_t *page, uint32_t slot) {
  const uint8_t *bytes = page + kPageHeaderSize + kNodeSize * slot;
  return {get32(bytes), get32(bytes + 4)};
}

inline void setNodeAt(uint8_t *page, uint32_t slot, const Node &node) {
  uint8_t *bytes = page + kPageHeaderSize + kNodeSize * slot;
  put32(bytes, node.first);
  put32(bytes + 4, node.second);
}

inline uint32_t rootKeyType(const uint8_t *root) { return get32(root + kRootKeyTypeOffset); }
inline uint32_t rootKeyBits(const uint8_t *root) { return get32(root + kRootKeyBitsOffset); }
inline uint32_t rootFreeNode(const uint8_t *root) { return get32(root + kRootFreeNodeOffset); }
inline uint32_t rootFreeCellPage(const uint8_t *root) { return get32(root + kRootFreeCellPageOffset); }
inline uint8_t rootFreeCellIndex(const uint8_t *root) {
  return static_cast<uint8_t>(get32(root + kRootFreeCellIndexOffset));
}

inline void setRootKeyType(uint8_t *root, uint32_t keyType) { put32(root + kRootKeyTypeOffset, keyType); }
inline void setRootKeyBits(uint8_t *root, uint32_t keyBits) { put32(root + kRootKeyBitsOffset, keyBits); }
inline void setRootFreeNode(uint8_t *root, uint32_t node) { put32(root + kRootFreeNodeOffset, node); }
inline void setRootFreeCell(uint8_t *root, uint32_t page, uint8_t index) {
  put32(root + kRootFreeCellPageOffset, page);
  put32(root + kRootFreeCellIndexOffset, index);
}

// ---- Bucket entries

constexpr uint32_t kEntriesStart = kPageHeaderSize;
constexpr uint32_t kEntryDataSize = 8;
constexpr uint32_t kEntryOverhead = 1 + kEntryDataSize;  // the key's NUL and the data bytes
constexpr uint32_t kEntryValueOffset = 0;                // of the data bytes
constexpr uint32_t kEntryKindOffset = 4;
constexpr uint32_t kEntryCellOffset = 5;
constexpr uint32_t kEntrySpareOffset = 6;

enum EntryKind : uint8_t { kDirectEntry = 0, kRelationEntry = 1, kBitmapEntry = 2 };

// The data bytes of a bucket entry.
struct EntryData {
  uint32_t value;  // the record pointer, or the first page of the relation or bitmap
  uint8_t kind;
  uint8_t cell;    // relation: index of its first cell
};

inline uint32_t entriesEnd(const uint8_t *page) { return kEntriesStart + usedOf(page); }

// Zeroes the byte after the last entry, where a scan stops, if the page has one.
inline void markEntriesEnd(uint8_t *page) {
  if (entriesEnd(page) < kPageSize) page[entriesEnd(page)] = 0;
}

// data points at the data bytes behind a key's NUL.
inline EntryData entryDataAt(const uint8_t *data) {
  return {get32(data + kEntryValueOffset), data[kEntryKindOffset], data[kEntryCellOffset]};
}

inline void setEntryData(uint8_t *data, const EntryData &entry) {
  put32(data + kEntryValueOffset, entry.value);
  data[kEntryKindOffset] = entry.kind;
  data[kEntryCellOffset] = entry.kind == kRelationEntry ? entry.cell : 0;
  put16(data + kEntrySpareOffset, 0);
}

// ---- Relation cells

constexpr uint32_t kCellsPerPage = 22;
constexpr uint32_t kCellSize = 44;
constexpr uint32_t kSlotsPerCell = 10;
constexpr uint32_t kLinkSlot = 9;  // in a continued cell: the page of the next cell
constexpr uint32_t kCellStateOffset = 40;
constexpr uint32_t kCellNextOffset = 41;
constexpr uint8_t kCellLast = 0;
constexpr uint8_t kCellContinued = 3;
constexpr uint8_t kCellFree = 5;

inline uint8_t *cellAt(uint8_t *page, uint8_t index) { return page + kPageHeaderSize + kCellSize * index; }
inline uint32_t cellSlot(const uint8_t *cell, uint32_t slot) { return get32(cell + 4 * slot); }
inline uint8_t cellState(const uint8_t *cell) { return cell[kCellStateOffset]; }
inline uint8_t cellNextIndex(const uint8_t *cell) { return cell[kCellNextOffset]; }

inline void setCellSlot(uint8_t *cell, uint32_t slot, uint32_t value) { put32(cell + 4 * slot, value); }
inline void setCellState(uint8_t *cell, uint8_t state) { cell[kCellStateOffset] = state; }
inline void setCellNextIndex(uint8_t *cell, uint8_t index) { cell[kCellNextOffset] = index; }

// ---- Bitmap pages

constexpr uint32_t kBitsPerPage = kPageDataSize * 8;  // 8064
constexpr uint32_t kBitmapCountCap = 65535;           // a count that reached this stays

inline uint8_t *bitmapBits(uint8_t *page) { return page + kPageHeaderSize; }
inline const uint8_t *bitmapBits(const uint8_t *page) { return page + kPageHeaderSize; }

inline bool testBit(const uint8_t *bits, uint32_t bit) { return (bits[bit / 8] & (0x80 >> (bit % 8))) != 0; }
inline void setBit(uint8_t *bits, uint32_t bit) { bits[bit / 8] = static_cast<uint8_t>(bits[bit / 8] | (0x80 >> (bit % 8))); }
inline void clearBit(uint8_t *bits, uint32_t bit) { bits[bit / 8] = static_cast<uint8_t>(bits[bit / 8] & ~(0x80 >> (bit % 8))); }

// ---- The journal file

constexpr uint32_t kJournalMagic = 0x4C4E524A;
constexpr uint32_t kRollbackJournal = 1;
constexpr uint32_t kCreationJournal = 2;

constexpr uint32_t kJournalKindOffset = 4;
constexpr uint32_t kJournalLastPageOffset = 8;
constexpr uint32_t kJournalChecksumOffset = 12;
constexpr uint32_t kJournalDirectoryOffset = 16;
constexpr size_t kJournalHeaderSize = kJournalDirectoryOffset + kPageSize;

constexpr uint32_t kRecordImageOffset = 4;
constexpr uint32_t kRecordChecksumOffset = kRecordImageOffset + kPageSize;
constexpr size_t kRecordSize = kRecordChecksumOffset + 4;

inline uint32_t journalMagicOf(const uint8_t *header) { return get32(header); }
inline uint32_t journalKindOf(const uint8_t *header) { return get32(header + kJournalKindOffset); }
inline uint32_t journalLastPageOf(const uint8_t *header) { return get32(header + kJournalLastPageOffset); }
inline uint32_t journalChecksumOf(const uint8_t *header) { return get32(header + kJournalChecksumOffset); }
inline uint8_t *journalDirectory(uint8_t *header) { return header + kJournalDirectoryOffset; }
inline const uint8_t *journalDirectory(const uint8_t *header) { return header + kJournalDirectoryOffset; }

inline void setJournalHeader(uint8_t *header, uint32_t kind, uint32_t lastPage) {
  put32(header, kJournalMagic);
  put32(header + kJournalKindOffset, kind);
  put32(header + kJournalLastPageOffset, lastPage);
}
inline void setJournalChecksum(uint8_t *header, uint32_t checksum) { put32(header + kJournalChecksumOffset, checksum); }

inline uint32_t recordPageOf(const uint8_t *record) { return get32(record); }
inline uint32_t recordChecksumOf(const uint8_t *record) { return get32(record + kRecordChecksumOffset); }
inline uint8_t *recordImage(uint8_t *record) { return record + kRecordImageOffset; }
inline const uint8_t *recordImage(const uint8_t *record) { return record + kRecordImageOffset; }

inline void setRecordPage(uint8_t *record, uint32_t page) { put32(record, page); }
inline void setRecordChecksum(uint8_t *record, uint32_t checksum) { put32(record + kRecordChecksumOffset, checksum); }

}  // namespace vorn

#endif
