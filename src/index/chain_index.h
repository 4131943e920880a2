// Chain indexes, kept in memory only: for a bucket chain of two pages or
// more that an exact search has reached, the page and offset of each of its
// keys by the key's fingerprint, so that a search goes straight to the
// entries of its fingerprint instead of passing every page of the chain.
// An index is made from the digests of the chain's pages and dropped
// whenever one of them changes; none is ever written.
#ifndef VORN_INDEX_CHAIN_INDEX_H
#define VORN_INDEX_CHAIN_INDEX_H

#include <cstdint>

struct VORN_Index;

namespace vorn {

struct DigestTable;

// One key of the chain.  Slots are found by linear probing from the
// fingerprint's place, and keys of one fingerprint lie in chain order.
struct ChainSlot {
  uint16_t fingerprint;
  uint16_t offset;  // of the entry in its page
  uint32_t page;    // kNoPage: an empty slot
};

// By page number: the index of the chain that starts there (slots null
// when it has none; the block of the slots holds after them the number of
// the chain's pages and the pages in chain order), and the first page of
// the indexed chain that the page is part of.  A chain is indexed on the
// kWalksBeforeIndex-th find that reaches it since its index was last
// dropped, so that a chain that changes between most finds, as inserts
// change it, is walked instead.
struct ChainLink {
  ChainSlot *slots;
  uint32_t slotMask;  // slots - 1, a power of two less one; without slots, the finds that walked the chain
  uint32_t head;      // kNoPage: in no indexed chain
};
constexpr uint32_t kWalksBeforeIndex = 3;
static_assert(sizeof(ChainLink) == 16, "four links to a cache line");

// The index of the chain that starts at head, made when it is missing; null
// for a chain of one page, a page that is not sound, or no memory.
const ChainLink *chainIndexOf(VORN_Index *index, uint32_t head);
// Drops the index of the chain that page is part of.
void dropChainOf(DigestTable *table, uint32_t page);
void freeChainIndexes(DigestTable *table);

}  // namespace vorn

#endif
