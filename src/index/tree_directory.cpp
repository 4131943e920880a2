// Node access, the free-node list and the walk through the tree directory.
#include "index/tree_directory.h"

#include "frame/memory.h"

namespace vorn {
namespace {

// Turns node numbers into slots and keeps the unused slots on a free list. A number divided by
// kNodesPerPage gives the page, 0 for the root image and n for nodePages[n - 1], and the remainder
// gives the slot. readTreeDirectory fills nodePages, so nodes beyond the root page can be reached
// only after it has run. Walks read a copy of the nodes in memory, the mirror, when there is one;
// setNode keeps it in step, and adding a node page discards it.
uint32_t freeNodeHead(const Index *index) { return rootFreeNode(index->root); }

void setFreeNodeHead(Index *index, uint32_t node) {
  setRootFreeNode(index->root, node);
  index->rootDirty = 1;
}

// The slots of node page `ordinal`, free and chained in global node numbers.
void chainFreeSlots(uint8_t *image, uint32_t ordinal, uint32_t firstSlot) {
  // The last slot links to 0, which ends the list. On page 1 with firstSlot 0, slot 0 links to
  // kNodesPerPage + 1, the global number of slot 1.
  for (uint32_t slot = firstSlot; slot < kNodesPerPage; ++slot)
    setNodeAt(image, slot, {kFreeNodeMark, slot + 1 == kNodesPerPage ? 0 : ordinal * kNodesPerPage + slot + 1});
}

// Page 0 is the root page, where numbers below kRootNode are not nodes; node pages count from 1 up
// to and including nodePageCount.
bool nodeNumberValid(const Index *index, uint32_t number) {
  uint32_t ordinal = number / kNodesPerPage;
  return ordinal <= static_cast<uint32_t>(index->nodePageCount) && (ordinal > 0 || number >= kRootNode);
}

// The image holding node `number`: the root image or a pinned node page;
// a page that `page` holds already is not looked up again.
uint8_t *nodeImage(Index *index, uint32_t number, PageRef *page, const char *caller) {
  if (!nodeNumberValid(index, number)) {
    pageDamaged(index->rootPage, "tree node number out of range", caller);
    return nullptr;
  }
  uint32_t ordinal = number / kNodesPerPage;
  // The root image belongs to the handle, so page stays unused here. setNode relies on this
  // pointer being index->root to choose which dirty mark to set.
  if (ordinal == 0) return index->root;
  uint32_t pageNumber = index->nodePages[ordinal - 1];
  if (page->image != nullptr && page->number == pageNumber) return page->image;
  if (!page->read(index->file, pageNumber, kNodePage, index->indexNumber, caller)) return nullptr;
  return page->image;
}

// Copies the slots of the root page and of every node page into the
// mirror; false (and no mirror) when a node page cannot be read or memory
// runs out.
bool makeMirror(Index *index) {
  uint32_t pages = 1 + static_cast<uint32_t>(index->nodePageCount);
  Node *nodes = allocZeroed<Node>(pages * kNodesPerPage);
  if (nodes == nullptr) return false;
  PageRef page;
  // Numbers below kRootNode would fail the range check in nodeImage, so their entries in the
  // mirror stay zeroed.
  for (uint32_t number = kRootNode; number < pages * kNodesPerPage; ++number) {
    const uint8_t *image = nodeImage(index, number, &page, "GetNode");
    if (image == nullptr) {
      cbFree(nodes);
      // Keeps later walks from copying the whole directory again only to fail at the same page;
      // they read node by node until releaseNodeMirror clears the flag. Running out of memory does
      // not set it, so the next walk tries again.
      index->mirror.unreadable = true;
      return false;
    }
    nodes[number] = nodeAt(image, number % kNodesPerPage);
  }
  index->mirror.nodes = nodes;
  index->mirror.count = pages * kNodesPerPage;
  return true;
}

// The node `number` of a walk, from the mirror when there is one.
bool walkNode(Index *index, uint32_t number, PageRef *page, Node *node) {
  if (index->mirror.nodes != nullptr && number >= kRootNode && number < index->mirror.count) {
    *node = index->mirror.nodes[number];
    return true;
  }
  const uint8_t *image = nodeImage(index, number, page, "GetNode");
  if (image == nullptr) return false;
  *node = nodeAt(image, number % kNodesPerPage);
  return true;
}

}  // namespace

void initRootPage(uint8_t *image, uint32_t number, int indexNumber, uint32_t keyType, uint32_t keyBits) {
  initPageHeader(image, number, kNodePage, indexNumber);
  setRootKeyType(image, keyType);
  // The slot at kRootNode is the tree itself and stays off the free list, which starts one slot
  // later.
  setRootFreeNode(image, kRootNode + 1);
  setRootKeyBits(image, keyBits);
  chainFreeSlots(image, 0, kRootNode + 1);
}

bool getNode(Index *index, uint32_t number, Node *node) {
  PageRef page;
  uint8_t *image = nodeImage(index, number, &page, "GetNode");
  if (image == nullptr) return false;
  *node = nodeAt(image, number % kNodesPerPage);
  return true;
}

bool setNode(Index *index, uint32_t number, const Node &node) {
  PageRef page;
  uint8_t *image = nodeImage(index, number, &page, "SetNode");
  if (image == nullptr) return false;
  setNodeAt(image, number % kNodesPerPage, node);
  // Without this, a walk would follow the old node from the mirror while the page already holds
  // the new one.
  if (index->mirror.nodes != nullptr) index->mirror.nodes[number] = node;
  if (image == index->root) {
    index->rootDirty = 1;
  } else {
    page.markDirty();
  }
  return true;
}

namespace {

// Adds a node page at the end of the chain; its slot 0 is handed out.
int addNodePage(Index *index, uint32_t *number) {
  if (index->nodePageCount >= kMaxNodePages) return kDbNoNode;
  uint32_t ordinal = static_cast<uint32_t>(index->nodePageCount) + 1;
  uint32_t previous = ordinal == 1 ? index->rootPage : index->nodePages[ordinal - 2];
  PageRef before;
  // The last node page is read before a free page is taken, so that a failed read does not leave a
  // page taken but not chained. For the first node page the predecessor is the root page, whose
  // image is in the handle already.
  if (ordinal > 1 && !before.read(index->file, previous, kNodePage, index->indexNumber, "FreeNode")) return kDbNoSpace;
  PageRef page;
  uint32_t added = takeFreePage(index->file, kNodePage, index->indexNumber, "FreeNode", &page);
  if (added == kNoPage) return kDbNoSpace;
  chainFreeSlots(page.image, ordinal, 0);
  setPreviousPage(page.image, previous);
  page.markDirty();
  if (ordinal == 1) {
    setNextPage(index->root, added);
    index->rootDirty = 1;
  } else {
    setNextPage(before.image, added);
    before.markDirty();
  }
  // The mirror covers only the old number of pages. The next walk builds one that includes the new
  // page.
  releaseNodeMirror(index);
  index->nodePages[ordinal - 1] = added;
  index->nodePageCount = static_cast<int16_t>(ordinal);
  *number = ordinal * kNodesPerPage;
  // Slot 0 goes to the caller, so the free list starts at slot 1. This page is reached only with
  // an empty list, so no earlier head is lost.
  setFreeNodeHead(index, ordinal * kNodesPerPage + 1);
  return kDbOk;
}

}  // namespace

int takeNode(Index *index, uint32_t *number) {
  uint32_t head = freeNodeHead(index);
  if (head == 0) return addNodePage(index, number);
  Node node;
  if (!getNode(index, head, &node)) return kDbNoSpace;
  // In a node in use, second is a child or a bucket page. Taking it for the next free node would
  // hand out live parts of the tree.
  if (node.first != kFreeNodeMark) {
    pageDamaged(index->rootPage, "free-node list names a node in use", "FreeNode");
    return kDbNoSpace;
  }
  // The node keeps its free mark until the caller writes it with setNode.
  setFreeNodeHead(index, node.second);
  *number = head;
  return kDbOk;
}

bool giveBackNode(Index *index, uint32_t number) {
  // The node is linked to the old head before it becomes the head, so a failed write leaves the
  // list as it was.
  if (!setNode(index, number, {kFreeNodeMark, freeNodeHead(index)})) return false;
  setFreeNodeHead(index, number);
  return true;
}

// Takes one hash bit per level, highest of the keyBits first: 1 goes to second, 0 to first. With 4
// key bits and hash 1010, depth 1 shifts by 3 and goes to second, depth 2 shifts by 2 and goes to
// first. The path is filled from index 1 and ends at index->depth, also when the walk fails part
// way.
bool walk(Index *index, uint32_t hash, uint32_t *bucketPage) {
  uint32_t bits = index->scheme.keyBits;
  uint32_t number = kRootNode;
  PageRef page;
  if (index->mirror.nodes == nullptr && !index->mirror.unreadable) makeMirror(index);
  for (uint32_t depth = 1;; ++depth) {
    index->path[depth] = number;
    index->depth = static_cast<int16_t>(depth);
    Node node;
    if (!walkNode(index, number, &page, &node)) return false;
    if (isLeaf(node)) {
      *bucketPage = node.second;
      return true;
    }
    // Once all bits are used up, only a leaf may follow, which is tested above. The limit also
    // ends a walk through a damaged tree whose nodes form a loop, and keeps the shift below from
    // going negative.
    if (!isInner(node) || depth > bits)
      return pageDamaged(index->rootPage, "tree node neither leaf nor inner node", "Walk");
    number = (hash >> (bits - depth)) & 1 ? node.second : node.first;
  }
}

bool readTreeDirectory(Index *index) {
  releaseNodeMirror(index);
  index->nodePageCount = 0;
  for (uint32_t page = nextPageOf(index->root); page != kNoPage;) {
    // A page seen before, or the root page itself, means the chain would never end. The count is
    // tested before the append, so nodePages never gets more than kMaxNodePages entries.
    bool repeated = page == index->rootPage;
    for (int known = 0; known < index->nodePageCount; ++known) repeated = repeated || index->nodePages[known] == page;
    if (repeated || index->nodePageCount == kMaxNodePages)
      return pageDamaged(page, "node page chain loops or is too long", "ReadTreeDir");
    PageRef ref;
    if (!ref.read(index->file, page, kNodePage, index->indexNumber, "ReadTreeDir")) return false;
    index->nodePages[index->nodePageCount++] = page;
    page = nextPageOf(ref.image);
  }
  return true;
}

void releaseNodeMirror(Index *index) {
  cbFree(index->mirror.nodes);
  // Clearing unreadable as well lets the next walk try to build a mirror again.
  index->mirror = {nullptr, 0, false};
}

}  // namespace vorn
