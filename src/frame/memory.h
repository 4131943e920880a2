// Typed allocation over the callback table, and a growable array of plain
// values for the few places where a size is not fixed by the data model.
// Nothing here throws: a failed allocation gives null or false.
#ifndef VORN_FRAME_MEMORY_H
#define VORN_FRAME_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "frame/callbacks.h"

namespace vorn {

// count zeroed objects of a plain type, or null.
template <typename T>
T *allocZeroed(size_t count = 1) {
  static_assert(std::is_trivially_copyable_v<T>, "plain records only");
  if (count == 0) count = 1;
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  void *block = cbMalloc(count * sizeof(T));
  if (block != nullptr) std::memset(block, 0, count * sizeof(T));
  return static_cast<T *>(block);
}

// Resizes an array of plain objects; on failure the old array stays valid.
template <typename T>
bool reallocArray(T *&array, size_t count) {
  static_assert(std::is_trivially_copyable_v<T>, "plain records only");
  if (count == 0) count = 1;
  if (count > SIZE_MAX / sizeof(T)) return false;
  void *block = cbRealloc(array, count * sizeof(T));
  if (block == nullptr) return false;
  array = static_cast<T *>(block);
  return true;
}

// A copy of text in memory of the callback table, or null.
char *dupText(const char *text);
char *dupText(const char *text, size_t length);

// A growable array of plain values.  Zero-initialised memory is an empty
// array; release() gives the memory back.
template <typename T>
struct PlainArray {
  static_assert(std::is_trivially_copyable_v<T>, "plain records only");
  T *items = nullptr;
  size_t count = 0;
  size_t capacity = 0;

  bool reserve(size_t wanted) {
    if (wanted <= capacity) return true;
    size_t grown = capacity < 8 ? 8 : capacity * 2;
    if (grown < wanted) grown = wanted;
    if (!reallocArray(items, grown)) return false;
    capacity = grown;
    return true;
  }
  bool push(const T &value) {
    if (!reserve(count + 1)) return false;
    items[count++] = value;
    return true;
  }
  T &operator[](size_t index) { return items[index]; }
  const T &operator[](size_t index) const { return items[index]; }
  void release() {
    cbFree(items);
    items = nullptr;
    count = capacity = 0;
  }
};

}  // namespace vorn

#endif
