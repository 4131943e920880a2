// The bucket chain a key hashes to: the pages whose stored keys a fuzzy
// term of the key scores, known by the first of them.
#ifndef VORN_INDEX_KEY_BUCKET_H
#define VORN_INDEX_KEY_BUCKET_H

#include <cstdint>

#include "index/index_handle.h"

namespace vorn {

// Writes the first page of the chain that key hashes to (kNoPage when the
// leaf it reaches has no bucket page yet), once the insert cache is in the
// pages: kDbOk, kDbDuplicate for an empty or overlong key, or the code of
// the failed cache write or the damaged tree.
int keyBucket(Index *index, const char *key, uint32_t *page);

}  // namespace vorn

#endif
