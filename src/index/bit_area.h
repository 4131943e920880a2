// The bit area of a bitmap page (8064 bits, the most significant bit of
// each byte first) walked and combined 64 bits at a time.
#ifndef VORN_INDEX_BIT_AREA_H
#define VORN_INDEX_BIT_AREA_H

#include <bit>
#include <cstdint>
#include <cstring>

#include "index/file_format.h"

namespace vorn {

constexpr uint32_t kAreaWords = kPageDataSize / 8;  // 126

// Bits 64 word .. 64 word + 63 of the area, the first of them the highest.
inline uint64_t areaWord(const uint8_t *bits, uint32_t word) {
  uint64_t value;
  std::memcpy(&value, bits + 8 * word, sizeof value);
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
  return value;
}

// The first set bit at or after from, or kBitsPerPage when there is none.
inline uint32_t nextSetBit(const uint8_t *bits, uint32_t from) {
  uint32_t word = from / 64;
  if (word >= kAreaWords) return kBitsPerPage;
  uint64_t value = areaWord(bits, word) & (~uint64_t{0} >> (from % 64));
  while (value == 0) {
    if (++word == kAreaWords) return kBitsPerPage;
    value = areaWord(bits, word);
  }
  return 64 * word + static_cast<uint32_t>(std::countl_zero(value));
}

// The set bits of the word that holds bit, those after it only.
inline uint64_t bitsAfter(const uint8_t *bits, uint32_t bit) {
  uint32_t offset = bit % 64;
  return offset == 63 ? 0 : areaWord(bits, bit / 64) & (~uint64_t{0} >> (offset + 1));
}

// Clears the first set bit of a non-zero word and gives its place, 0 to 63.
inline uint32_t takeFirstBit(uint64_t *word) {
  uint32_t place = static_cast<uint32_t>(std::countl_zero(*word));
  *word &= ~(uint64_t{1} << 63 >> place);
  return place;
}

// into := into op from, op being '&', '$' (exclusive or) or anything else for or.
inline void combineAreas(uint8_t *into, const uint8_t *from, char op) {
  uint64_t a[kAreaWords];
  uint64_t b[kAreaWords];
  std::memcpy(a, into, sizeof a);
  std::memcpy(b, from, sizeof b);
  if (op == '&') {
    for (uint32_t word = 0; word < kAreaWords; ++word) a[word] &= b[word];
  } else if (op == '$') {
    for (uint32_t word = 0; word < kAreaWords; ++word) a[word] ^= b[word];
  } else {
    for (uint32_t word = 0; word < kAreaWords; ++word) a[word] |= b[word];
  }
  std::memcpy(into, a, sizeof a);
}

inline void invertArea(uint8_t *bits) {
  uint64_t a[kAreaWords];
  std::memcpy(a, bits, sizeof a);
  for (uint64_t &word : a) word = ~word;
  std::memcpy(bits, a, sizeof a);
}

}  // namespace vorn

#endif
