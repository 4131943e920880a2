// Removing a key entry: the page closes up, an emptied page goes back to
// the free list, and a page that has become small is fused with its
// sibling, collapsing leaf pairs of the tree directory into their parent.
#include <cstring>

#include "index/bucket.h"
#include "index/tree_directory.h"

namespace vorn {
namespace {

constexpr uint32_t kFuseBelow = 403;         // a page this small looks for its sibling
constexpr uint32_t kSiblingFuseBelow = 404;  // a sibling this small can be taken in

void removeBytes(uint8_t *page, uint32_t offset, uint32_t size) {
  std::memmove(page + offset, page + offset + size, entriesEnd(page) - offset - size);
  setUsed(page, static_cast<uint16_t>(usedOf(page) - size));
  markEntriesEnd(page);
}

// The other child of the parent of the leaf at depth.
bool siblingOf(Index *index, int depth, uint32_t *sibling) {
  Node parent;
  if (!getNode(index, index->path[depth - 1], &parent)) return false;
  *sibling = parent.first == index->path[depth] ? parent.second : parent.first;
  return true;
}

// The parent of the leaf at depth becomes a leaf naming the leaf's page;
// the leaf and its sibling go back to the free-node list.
bool collapse(Index *index, int depth) {
  Node leaf;
  uint32_t sibling;
  if (!getNode(index, index->path[depth], &leaf) || !siblingOf(index, depth, &sibling)) return false;
  if (!setNode(index, index->path[depth - 1], {0, leaf.second})) return false;
  index->depth = static_cast<int16_t>(depth - 1);
  return giveBackNode(index, sibling) && giveBackNode(index, index->path[depth]);
}

bool siblingIsEmptyLeaf(Index *index, int depth) {
  uint32_t sibling;
  Node node;
  return siblingOf(index, depth, &sibling) && getNode(index, sibling, &node) && isLeaf(node) &&
         node.second == kNoPage;
}

// Takes the sibling leaf's page into page when both fit, then collapses
// empty sibling leaves further up.
void fusePage(Index *index, PageRef *page) {
  int depth = index->depth;
  uint32_t sibling;
  Node siblingNode;
  if (depth < 2 || hasOverflowLinks(page->image) || !siblingOf(index, depth, &sibling) ||
      !getNode(index, sibling, &siblingNode) || !isLeaf(siblingNode))
    return;
  if (siblingNode.second == kNoPage) {
    collapse(index, depth);
    return;
  }
  PageRef other;
  if (!other.read(index->file, siblingNode.second, kBucketPage, index->indexNumber, "FusePage") ||
      hasOverflowLinks(other.image))
    return;
  if (usedOf(other.image) >= kSiblingFuseBelow || usedOf(page->image) + usedOf(other.image) > kPageDataSize) return;
  if (!collapse(index, depth)) return;
  std::memcpy(page->image + entriesEnd(page->image), other.image + kEntriesStart, usedOf(other.image));
  setUsed(page->image, static_cast<uint16_t>(usedOf(page->image) + usedOf(other.image)));
  markEntriesEnd(page->image);
  page->markDirty();
  bucketPageChanged(index, other.number);
  returnPage(index->file, &other, "FusePage");
  while (index->depth >= 2 && siblingIsEmptyLeaf(index, index->depth))
    if (!collapse(index, index->depth)) return;
}

}  // namespace

int deleteFoundEntry(Index *index) {
  clearLastKey(index);
  FoundEntry found = index->found;
  uint32_t leafPage;
  if (!walk(index, found.hash, &leafPage)) return kDbNoSpace;
  PageRef page;
  BucketEntry entry;
  if (!page.read(index->file, found.page, kBucketPage, index->indexNumber, "DeleteDirect") ||
      !readEntry(page.image, found.offset, &entry, "DeleteDirect"))
    return kDbNoSpace;
  removeBytes(page.image, entry.offset, entry.size);
  MatchState &match = index->match;
  if (match.page == page.number && match.offset > entry.offset) match.offset = static_cast<uint16_t>(match.offset - entry.size);
  if (usedOf(page.image) == 0 && !hasOverflowLinks(page.image) && leafPage == page.number) {
    bucketPageChanged(index, page.number);
    returnPage(index->file, &page, "DeleteDirect");
    return setNode(index, index->path[index->depth], {0, kNoPage}) ? kDbOk : kDbNoSpace;
  }
  page.markDirty();
  if (usedOf(page.image) < kFuseBelow && leafPage == page.number) fusePage(index, &page);
  return kDbOk;
}

}  // namespace vorn
