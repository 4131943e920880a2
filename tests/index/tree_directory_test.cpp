// The tree directory and bucket pages: insert, find, match search, splits,
// overflow chains, deletes with fuse and collapse, and the node pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "index/bucket.h"
#include "index/tree_directory.h"
#include "index_fixture.h"
#include "support/console.h"

namespace vorn::testing {
namespace {

using TreeDirectory = IndexTest;

// Code 12 covers both a pair that is already stored and an argument out of range, so a caller
// can't tell the two apart by the code alone. Code 11 is kept for mode 1, and 13 for a null index.
TEST_F(TreeDirectory, InsertReportsExistingPairsKeysAndBadArguments) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(VORN_dbInsert(index, "SMITH", 7, 0), 0);
  EXPECT_EQ(VORN_dbInsert(index, "SMITH", 7, 0), 12);
  EXPECT_EQ(VORN_dbInsert(index, "smith", 7, 0), 12) << "exact search ignores case";
  EXPECT_EQ(VORN_dbInsert(index, "SMITH", 8, 1), 11) << "mode 1 wants a new key";
  EXPECT_EQ(VORN_dbInsert(index, "SMITH", 0, 0), 12);
  EXPECT_EQ(VORN_dbInsert(index, "", 5, 0), 0) << "an empty key is ignored";
  // The empty key is tested before the handle, so even a null index gives 0 here, while the same
  // call with a real key gives 13.
  EXPECT_EQ(VORN_dbInsert(nullptr, "", 5, 0), 0);
  EXPECT_EQ(VORN_dbInsert(nullptr, "A", 5, 0), 13);
  EXPECT_EQ(VORN_dbInsert(index, std::string(84, 'K').c_str(), 5, 0), 12);
  EXPECT_EQ(VORN_dbInsert(index, std::string(83, 'K').c_str(), 5, 0), 0);
  EXPECT_EQ(pointersOf(index, "SMITH"), (std::set<uint32_t>{7}));
  EXPECT_EQ(pointersOf(index, std::string(83, 'K')), (std::set<uint32_t>{5}));
  // Only SMITH and the key of 83 characters are stored; the refused and ignored inserts left
  // nothing behind.
  EXPECT_EQ(storedKeys(index).size(), 2u);
}

// SMITH and SMYTH have the same phonetic code, so their entries lie in one chain. The search has
// to compare the key part itself to pass over SMYTH\9, and the whole of it to pass over
// SMITHSON\3.
TEST_F(TreeDirectory, MatchSearchWalksTheKeyPartsPayloads) {
  VORN_Index *index = open("NAMES", 'S');
  ASSERT_NE(index, nullptr);
  for (const char *key : {"SMITH\\1", "SMYTH\\9", "SMITH\\2", "SMITH", "SMITHSON\\3"})
    ASSERT_EQ(VORN_dbInsert(index, key, 1, 0), 0) << key;
  // Room for the longest key, 83 characters, and its terminator.
  char out[84];
  ASSERT_EQ(VORN_dbFindMatch(index, "SMITH"), 0);
  std::vector<std::string> payloads;
  while (VORN_dbNextMatch(index, out) == 0) payloads.push_back(out);
  // The payloads come in the order these keys were inserted, and the key without a backslash
  // yields an empty one.
  EXPECT_EQ(payloads, (std::vector<std::string>{"1", "2", ""}));
  EXPECT_EQ(VORN_dbNextMatch(index, out), 13) << "the match has ended";
  EXPECT_EQ(VORN_dbFindMatch(index, "JONES"), 3);
  EXPECT_EQ(VORN_dbFindMatch(index, "smith"), 3) << "match search is case-sensitive";
  EXPECT_EQ(VORN_dbFindMatch(index, std::string(80, 'S').c_str()), 3);
  ASSERT_EQ(VORN_dbFindMatch(index, "SMITH\\7"), 0) << "the pattern's payload is not compared";
  EXPECT_EQ(VORN_dbNextMatch(index, out), 0);
  EXPECT_STREQ(out, "1");
}

// Each key is deleted as soon as the search returns it, so the entries change under the search. If
// it then stepped on as though the deleted entry were still there, it would pass over a neighbour,
// giving 0, 2, 4 instead of all six.
TEST_F(TreeDirectory, DeletingWhileMatchingKeepsThePlace) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  for (int n = 0; n < 6; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("SMITH\\", n).c_str(), 1, 0), 0);
  ASSERT_EQ(VORN_dbFindMatch(index, "SMITH"), 0);
  char out[84];
  std::vector<std::string> payloads;
  while (VORN_dbNextMatch(index, out) == 0) {
    payloads.push_back(out);
    ASSERT_EQ(VORN_dbDeleteAll(index, ("SMITH\\" + payloads.back()).c_str()), 0);
  }
  EXPECT_EQ(payloads, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
}

uint32_t constantHash(int32_t argument, const char *) { return static_cast<uint32_t>(argument); }
// The two hashes differ in the last bit alone, so A keys and B keys part only at the deepest split
// and their leaves are siblings there.
uint32_t letterHash(int32_t, const char *key) { return key[0] == 'A' ? 0x0000 : 0x0001; }

TEST_F(TreeDirectory, SameHashKeysSplitToTheLastBitThenOverflow) {
  VORN_Index *index = open("NAMES", 'U');
  ASSERT_NE(index, nullptr);
  VORN_dbSetUserHashFunc(index, constantHash, 0x1234);
  std::set<std::string> keys;
  for (int n = 0; n < 300; ++n) {
    keys.insert(numbered("SAMEHASHKEY", n));
    ASSERT_EQ(VORN_dbInsert(index, numbered("SAMEHASHKEY", n).c_str(), n + 1, 0), 0);
  }
  uint32_t leafPage;
  // The walk comes before the check of depth, which is read for the path just taken. Depth is one
  // more than the hash bits used: 16 bits give 17.
  ASSERT_TRUE(walk(index, 0x1234, &leafPage));
  EXPECT_EQ(index->depth, 17) << "every hash bit is used";
  PageRef page;
  ASSERT_TRUE(page.read(index->file, leafPage, kBucketPage, 0, "test"));
  EXPECT_NE(nextPageOf(page.image), 0u) << "an overflow chain";
  page.release();
  for (int n = 0; n < 300; n += 37) EXPECT_EQ(pointersOf(index, numbered("SAMEHASHKEY", n)), (std::set<uint32_t>{n + 1u}));
  std::multiset<std::string> stored = storedKeys(index);
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), keys);
  // The set comparison above would hide a key stored twice, for example once in each of two
  // chained pages; the count shows it.
  EXPECT_EQ(stored.size(), keys.size());
}

// The leading bits are 00 for A, 10 for B and 11 for the rest. The first bit parts A from the
// others, and it takes the second to part B from C.
uint32_t firstLetterHash(int32_t, const char *key) { return key[0] == 'A' ? 0x0000 : key[0] == 'B' ? 0x8000 : 0xC000; }

TEST_F(TreeDirectory, PageFilledBySplitToItsLastTwoBytesIsSplitAgain) {
  struct Case {
    // An entry takes 9 bytes more than its key. The B keys fill 12 x 83 = 996 bytes, so a C key of
    // 1, 2 or 3 characters would bring their page to 1006, 1007 or 1008.
    size_t newKeyLength;
    // Depth 2 means the C key stayed with the B keys after one split; depth 3 means that page was
    // split again on the second bit. Only the total of 1006 bytes stays.
    int16_t newLeafDepth;
  } cases[] = {{1, 2}, {2, 3}, {3, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.newKeyLength);
    std::remove(namesFile().c_str());
    VORN_Index *index = open("NAMES", 'U');
    ASSERT_NE(index, nullptr);
    VORN_dbSetUserHashFunc(index, firstLetterHash, 0);
    ASSERT_EQ(VORN_dbInsert(index, "A", 1, 0), 0);  // 10 bytes
    std::string bKey(74, 'x');  // 12 x 83 bytes under one hash
    bKey[0] = 'B';
    // The loop changes the key in place: its second character runs from a to l, which makes 12
    // different keys of equal length.
    for (bKey[1] = 'a'; bKey[1] < 'a' + 12; ++bKey[1]) ASSERT_EQ(VORN_dbInsert(index, bKey.c_str(), 1, 0), 0);
    // The page holds 1006 bytes; the split on the first bit leaves the B keys
    // alone in their page, which takes the new C key only with a byte to spare.
    std::string key(c.newKeyLength, 'y');
    key[0] = 'C';
    ASSERT_EQ(VORN_dbInsert(index, key.c_str(), 2, 0), 0);
    uint32_t leafPage;
    ASSERT_TRUE(walk(index, 0xC000, &leafPage));
    EXPECT_EQ(index->depth, c.newLeafDepth);
    EXPECT_EQ(pointersOf(index, key), (std::set<uint32_t>{2}));
    // One A key, twelve B keys and the C key: no split lost or doubled an entry.
    EXPECT_EQ(storedKeys(index).size(), 14u);
    close(index);
  }
}

TEST_F(TreeDirectory, SiblingWithAnOverflowChainIsNotFused) {
  VORN_Index *index = open("NAMES", 'U');
  ASSERT_NE(index, nullptr);
  VORN_dbSetUserHashFunc(index, letterHash, 0);
  // All of these share one hash, so once the bits run out they can only go to overflow pages.
  for (int n = 0; n < 150; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("A", 1000 + n).c_str(), 1, 0), 0);
  for (int n = 0; n < 3; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("B", 1000 + n).c_str(), 1, 0), 0);
  // Empty the first page of the A chain, so that it is small but still linked.
  uint32_t leafPage;
  ASSERT_TRUE(walk(index, 0, &leafPage));
  std::vector<std::string> firstPageKeys;
  {
    // The block ends the hold on the page before the deletes below change it.
    PageRef page;
    ASSERT_TRUE(page.read(index->file, leafPage, kBucketPage, 0, "test"));
    ASSERT_NE(nextPageOf(page.image), 0u);
    // Entries lie end to end, so each one's size leads to the next.
    for (uint32_t offset = kEntriesStart; offset < entriesEnd(page.image);) {
      BucketEntry entry;
      ASSERT_TRUE(readEntry(page.image, offset, &entry, "test"));
      firstPageKeys.push_back(entry.key);
      offset += entry.size;
    }
  }
  // The last key of the page is kept, so that the page stays in use at the head of its chain and
  // is not given back as empty.
  for (size_t n = 0; n + 1 < firstPageKeys.size(); ++n) ASSERT_EQ(VORN_dbDeleteAll(index, firstPageKeys[n].c_str()), 0);
  // Emptying the sibling is what invites a fuse. Joining the nearly empty A page as if it stood
  // alone would lose the pages linked behind it, which the count and the lookups below would show.
  for (int n = 0; n < 3; ++n) ASSERT_EQ(VORN_dbDeleteAll(index, numbered("B", 1000 + n).c_str()), 0);
  std::multiset<std::string> stored = storedKeys(index);
  EXPECT_EQ(stored.size(), 150 - firstPageKeys.size() + 1);
  for (int n = 0; n < 150; ++n) {
    std::string key = numbered("A", 1000 + n);
    // The range stops before the surviving key, so that key is reported as not deleted.
    bool deleted = std::find(firstPageKeys.begin(), firstPageKeys.end() - 1, key) != firstPageKeys.end() - 1;
    EXPECT_EQ(entryKind(index, key), deleted ? -1 : 0) << key;
  }
}

TEST_F(TreeDirectory, EmptiedPageGoesBackAndTheLeafTakesAFreshOne) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbInsert(index, "ALONE", 1, 0), 0);
  uint32_t leafPage;
  ASSERT_TRUE(walk(index, keyHashOf(index, "ALONE"), &leafPage));
  ASSERT_NE(leafPage, 0u);
  ASSERT_EQ(VORN_dbDelete(index, "ALONE", 1), 0);
  uint32_t emptied;
  // The walk still succeeds for a leaf without a page; page number 0 is how it says so.
  ASSERT_TRUE(walk(index, keyHashOf(index, "ALONE"), &emptied));
  EXPECT_EQ(emptied, 0u);
  EXPECT_EQ(dirFirstFree(index->file->directory), leafPage);
  ASSERT_EQ(VORN_dbInsert(index, "AGAIN", 2, 0), 0);
  ASSERT_TRUE(walk(index, keyHashOf(index, "AGAIN"), &leafPage));
  EXPECT_NE(leafPage, 0u);
}

TEST_F(TreeDirectory, DeletingEverythingGivesEveryBucketPageBack) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  for (int n = 0; n < 4000; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("KEY", n).c_str(), n + 1, 0), 0);
  // The count leaves out the root page, so it is 0 until the root page runs out of nodes.
  EXPECT_GT(index->nodePageCount, 0) << "the tree grew into a further node page";
  index = reopen(index, "NAMES");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(storedKeys(index).size(), 4000u);
  for (int n = 0; n < 4000; ++n) ASSERT_EQ(VORN_dbDeleteAll(index, numbered("KEY", n).c_str()), 0) << n;
  EXPECT_TRUE(storedKeys(index).empty());
  int bucketPages = 0;
  for (uint32_t number = 1; number <= lastPageOf(index->file); ++number) {
    PageRef page;
    // Pages of every type are read here, as freed and node pages lie among the bucket pages.
    ASSERT_TRUE(page.readAny(index->file, number, "test"));
    bucketPages += pageTypeOf(page.image) == kBucketPage;
  }
  EXPECT_EQ(bucketPages, 0);
  // Inserting again shows that the tree and the free list still work after everything was given
  // back.
  for (int n = 0; n < 500; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("NEW", n).c_str(), 1, 0), 0);
  EXPECT_EQ(storedKeys(index).size(), 500u);
}

TEST_F(TreeDirectory, FurtherNodePagesChainTheirFreeSlotsInGlobalNumbers) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  std::vector<uint32_t> taken;
  for (int n = 0; n < 130; ++n) {
    uint32_t node;
    ASSERT_EQ(takeNode(index, &node), 0);
    taken.push_back(node);
  }
  // Nodes 0 to 3 are not handed out. The root page holds numbers up to 125, so its 122 free nodes
  // are 4 to 125 and the next one taken is 126, the first slot of page 1.
  for (uint32_t n = 0; n < 122; ++n) EXPECT_EQ(taken[n], 4 + n);
  for (uint32_t n = 122; n < 130; ++n) EXPECT_EQ(taken[n], 126 + n - 122) << "slot " << n - 122 << " of page 1";
  ASSERT_EQ(index->nodePageCount, 1);
  EXPECT_EQ(nextPageOf(index->root), index->nodePages[0]);
  Node node;
  ASSERT_TRUE(getNode(index, 200, &node));
  EXPECT_EQ(node.first, kFreeNodeMark);
  // Node 200 is slot 200 - 126 = 74 of page 1. Its link is the global number 201, not the slot
  // number 75.
  EXPECT_EQ(node.second, 201u);
  ASSERT_TRUE(getNode(index, 251, &node));
  EXPECT_EQ(node.second, 0u) << "the last slot ends the list";
  for (uint32_t number : taken) ASSERT_TRUE(giveBackNode(index, number));
  index = reopen(index, "NAMES");
  ASSERT_NE(index, nullptr);
  // All the nodes were given back before the reopen, yet their page stays in the chain.
  EXPECT_EQ(index->nodePageCount, 1) << "the node page chain is read at open";
}

// The walk reads the tree from its copy in memory: the copy stays equal
// to the node pages through splits, node pages added, fuses and collapses.
TEST_F(TreeDirectory, TheWalksCopyOfTheTreeFollowsEveryChange) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  // The index is captured by reference, so after the reopen below the same check looks at the new
  // handle and its newly built copy.
  auto expectCopyOfPages = [&] {
    ASSERT_NE(index->mirror.nodes, nullptr);
    // Each node page adds kNodesPerPage numbers, and free nodes are compared as well as those in
    // use.
    for (uint32_t number = kRootNode; number < (1u + index->nodePageCount) * kNodesPerPage; ++number) {
      Node node;
      ASSERT_TRUE(getNode(index, number, &node));
      ASSERT_EQ(index->mirror.nodes[number].first, node.first) << number;
      ASSERT_EQ(index->mirror.nodes[number].second, node.second) << number;
    }
  };
  auto expectFinds = [&](int from, int to, bool present) {
    // An absent key gives 7 here, unlike the 3 of a match search.
    for (int n = from; n < to; ++n) ASSERT_EQ(VORN_dbFind(index, numbered("KEY", n).c_str()), present ? 0 : 7) << n;
  };
  for (int n = 0; n < 4000; ++n) {
    ASSERT_EQ(VORN_dbInsert(index, numbered("KEY", n).c_str(), n + 1, 0), 0);
    // Searching between the inserts catches a copy that falls behind for a while, which a check at
    // the end alone could miss.
    if (n % 500 == 0) expectFinds(0, n + 1, true);
  }
  EXPECT_GT(index->nodePageCount, 0);
  expectCopyOfPages();
  // Deleting 3600 of 4000 keys shrinks the tree, while the 400 left must still be found through
  // the changed nodes.
  for (int n = 0; n < 3600; ++n) ASSERT_EQ(VORN_dbDeleteAll(index, numbered("KEY", n).c_str()), 0) << n;
  expectFinds(0, 3600, false);
  expectFinds(3600, 4000, true);
  expectCopyOfPages();
  index = reopen(index, "NAMES", 0);
  ASSERT_NE(index, nullptr);
  expectFinds(3600, 4000, true);
  expectCopyOfPages();
}

}  // namespace
}  // namespace vorn::testing
