// The indexes of bucket chains.
#include "index/chain_index.h"

#include "frame/memory.h"
#include "index/bucket_digest.h"
#include "index/index_handle.h"

namespace vorn {
namespace {

// The page's valid digest, made from the page when it has none; null when
// the page cannot be read or its entries do not parse.
const BucketDigest *soundDigest(Index *index, uint32_t page) {
  const BucketDigest *digest = digestOf(index->file, page);
  if (digest != nullptr) return digest;
  PageRef ref;
  if (!ref.read(index->file, page, kBucketPage, index->indexNumber, "FindEntry")) return nullptr;
  keepDigest(index->file, ref.image);
  return digestOf(index->file, page);
}

// The pages and keys of the chain from head: false when it loops or a page
// is not sound.
bool measureChain(Index *index, uint32_t head, uint32_t *pages, uint32_t *keys) {
  *pages = *keys = 0;
  for (uint32_t page = head; page != kNoPage; ++*pages) {
    const BucketDigest *digest = *pages > lastPageOf(index->file) ? nullptr : soundDigest(index, page);
    if (digest == nullptr) return false;
    *keys += digest->count;
    page = digest->next;
  }
  return true;
}

uint32_t *pageListOf(const ChainLink &chain) { return reinterpret_cast<uint32_t *>(chain.slots + chain.slotMask + 1); }

bool allocateChain(uint32_t pages, uint32_t keys, ChainLink *chain) {
  uint32_t slots = 16;
  while (slots < 2 * keys) slots *= 2;
  chain->slots = static_cast<ChainSlot *>(cbMalloc(slots * sizeof(ChainSlot) + (1 + pages) * sizeof(uint32_t)));
  if (chain->slots == nullptr) return false;
  chain->slotMask = slots - 1;
  for (uint32_t slot = 0; slot < slots; ++slot) chain->slots[slot].page = kNoPage;
  pageListOf(*chain)[0] = pages;
  return true;
}

void addSlot(const ChainLink &chain, uint16_t fingerprint, uint16_t offset, uint32_t page) {
  uint32_t slot = fingerprint & chain.slotMask;
  while (chain.slots[slot].page != kNoPage) slot = (slot + 1) & chain.slotMask;
  chain.slots[slot] = {fingerprint, offset, page};
}

// Fills the chain's pages and slots from the digests that measureChain
// left; false when one of them has been dropped since.
bool fillChain(const FileControl *file, uint32_t head, const ChainLink &chain) {
  uint32_t *list = pageListOf(chain);
  uint32_t page = head;
  for (uint32_t at = 1; at <= list[0]; ++at) {
    const BucketDigest *digest = digestOf(file, page);
    if (digest == nullptr) return false;
    list[at] = page;
    for (uint32_t n = 0; n < digest->count; ++n)
      addSlot(chain, digest->entries->fingerprints[n], digest->entries->offsets[n], page);
    page = digest->next;
  }
  return true;
}

// Links the chain's pages to it; a page that was part of another indexed
// chain (in a damaged file) drops that chain's index.
void linkChain(DigestTable *table, uint32_t head, const ChainLink &chain) {
  const uint32_t *list = pageListOf(chain);
  for (uint32_t at = 1; at <= list[0]; ++at) {
    if (table->links[list[at]].head != head) dropChainOf(table, list[at]);
    table->links[list[at]].head = head;
  }
  table->links[head].slots = chain.slots;
  table->links[head].slotMask = chain.slotMask;
}

}  // namespace

const ChainLink *chainIndexOf(Index *index, uint32_t head) {
  const BucketDigest *digest = digestOf(index->file, head);
  if (digest != nullptr && digest->next == kNoPage) return nullptr;
  DigestTable *table = &index->file->digests;
  if (head < table->size && table->links[head].slots != nullptr) return &table->links[head];
  if (head < table->size && ++table->links[head].slotMask < kWalksBeforeIndex) return nullptr;
  uint32_t pages;
  uint32_t keys;
  ChainLink chain;
  if (!measureChain(index, head, &pages, &keys) || pages < 2 || !allocateChain(pages, keys, &chain)) return nullptr;
  if (!fillChain(index->file, head, chain)) {
    cbFree(chain.slots);
    return nullptr;
  }
  linkChain(table, head, chain);
  return &table->links[head];
}

void dropChainOf(DigestTable *table, uint32_t page) {
  if (page >= table->size || table->links[page].head == kNoPage) return;
  ChainLink &link = table->links[table->links[page].head];
  ChainLink chain = link;
  link.slots = nullptr;
  link.slotMask = 0;
  if (chain.slots == nullptr) return;
  const uint32_t *list = pageListOf(chain);
  for (uint32_t at = 1; at <= list[0]; ++at) table->links[list[at]].head = kNoPage;
  cbFree(chain.slots);
}

void freeChainIndexes(DigestTable *table) {
  for (uint32_t page = 0; page < table->size; ++page) cbFree(table->links[page].slots);
}

}  // namespace vorn
