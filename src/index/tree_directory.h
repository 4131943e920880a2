// The tree directory of a sequence: node slots in the root page and the
// further node pages, the free-node list, and the walk from the tree root
// to the leaf whose bucket page holds a hash's keys.
#ifndef VORN_INDEX_TREE_DIRECTORY_H
#define VORN_INDEX_TREE_DIRECTORY_H

#include <cstdint>

#include "index/index_handle.h"

namespace vorn {

constexpr uint32_t kNodesPerPage = 126;
constexpr uint32_t kRootNode = 3;
constexpr uint32_t kFreeNodeMark = 0xFFFFFFFFu;

// Fields of the root page in front of its node slots.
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

// A new root page whose tree is one empty leaf and whose other slots are free.
void initRootPage(uint8_t *image, uint32_t number, int indexNumber, uint32_t keyType, uint32_t keyBits);

bool getNode(Index *index, uint32_t number, Node *node);
bool setNode(Index *index, uint32_t number, const Node &node);
// Pops the free-node list, adding a node page when it is empty: 0, 10 when
// no node can be had, 9 when a page could not be taken or read.
int takeNode(Index *index, uint32_t *number);
bool giveBackNode(Index *index, uint32_t number);

// Walks from the tree root along hash and records the path; writes the
// leaf's bucket page (0 when it has none).  False when the tree is damaged.
bool walk(Index *index, uint32_t hash, uint32_t *bucketPage);

// Follows the chain of node pages from the root page into the handle.
bool readTreeDirectory(Index *index);

}  // namespace vorn

#endif
