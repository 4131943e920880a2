// Key types and lengths, and the hash functions that reduce a key's key
// part to the 16 or 32 bits that steer the walk through the tree directory.
#ifndef VORN_INDEX_KEY_HASH_H
#define VORN_INDEX_KEY_HASH_H

#include <cstdint>

#include "vorn/index.h"

namespace vorn {

enum KeyType : uint32_t {
  kPhoneticKey = 1,     // S
  kPearsonKey = 2,      // R
  kUserHashKey = 3,     // U
  kFoldedPhoneticKey = 4,  // Z
};
constexpr uint32_t kShortKeyBits = 16;
constexpr uint32_t kLongKeyBits = 32;

// The code of a key type letter (either case), or 0.
uint32_t keyTypeCode(char letter);
// 16 or 32 for a key length letter (either case), or 0.
uint32_t keyBitsOf(char letter);
// Long keys have a hash only for key type R.
bool keyLettersValid(char keyType, char keyLength);

uint16_t pearsonHash16(const char *key);
uint32_t pearsonHash32(const char *key);
uint16_t phoneticCode(const char *key, bool folded);

// How one sequence hashes its keys.
struct KeyScheme {
  uint32_t keyType;
  uint32_t keyBits;
  VORN_UserHashFn userHash;
  int32_t userArgument;
};

// The hash of key under scheme: 16 bits for short keys, 32 for long ones.
uint32_t hashKey(const KeyScheme &scheme, const char *key);

}  // namespace vorn

#endif
