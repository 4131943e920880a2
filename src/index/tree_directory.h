// The tree directory of a sequence: node slots in the root page and the
// further node pages, the free-node list, and the walk from the tree root
// to the leaf whose bucket page holds a hash's keys.
#ifndef VORN_INDEX_TREE_DIRECTORY_H
#define VORN_INDEX_TREE_DIRECTORY_H

#include <cstdint>

#include "index/index_handle.h"

namespace vorn {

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
void releaseNodeMirror(Index *index);

}  // namespace vorn

#endif
