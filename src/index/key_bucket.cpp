// The bucket chain a key hashes to.
#include "index/key_bucket.h"

#include <cstring>

#include "index/file_format.h"
#include "index/insert_cache.h"
#include "index/tree_directory.h"

namespace vorn {

int keyBucket(Index *index, const char *key, uint32_t *page) {
  // An unusable key is turned away before the flush, so it leaves the cache untouched. A key of
  // exactly 83 characters still passes.
  if (key[0] == '\0' || std::strlen(key) > static_cast<size_t>(kMaxKeyLength)) return kDbDuplicate;
  int code = flushInsertCache(index);
  if (code != kDbOk) return code;
  if (!walk(index, keyHashOf(index, key), page)) return kDbNoSpace;
  return kDbOk;
}

}  // namespace vorn
