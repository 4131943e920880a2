// The match-key context: creating and closing it, resolving dictionary and
// field names, and releasing a dictionary.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"

namespace vorn {
namespace {

// Manages the life of a match-key context and finds dictionaries and fields by name. Dictionaries
// hang in a linked list with a cache of the last one resolved, and each dictionary finds its
// fields through an open-addressing hash table. Callers may keep a found pointer along with the
// context's change counter; loading or freeing a dictionary raises the counter, so an outdated
// pointer is recognised and looked up again.
constexpr uint32_t kMinFieldSlots = 16;

// Where the search for a field name begins: a hash of its first
// kFieldNameMax characters, upper-cased (no field name is longer).
uint32_t firstFieldSlot(const MatchKeyDictionary *dictionary, const char *name) {
  uint32_t hash = 0;
  // Upper-casing keeps the hash in step with strCmpNoCase: "ab" and "AB" both give 65 * 131 + 66 =
  // 8581, which is slot 5 of 16.
  for (int i = 0; i < kFieldNameMax && name[i] != '\0'; ++i)
    hash = hash * 131 + static_cast<uint32_t>(toUpperChar(static_cast<unsigned char>(name[i])));
  return hash & dictionary->fieldSlotMask;
}

}  // namespace

int32_t mkResolve(MatchKeyContext *context, const char *dictName,
                  MatchKeyDictionary **dictionary) {
  if (context == nullptr || dictName == nullptr || dictName[0] == '\0') return kMkNameInvalid;
  if (context->cachedName[0] != '\0' && strCmpNoCase(context->cachedName, dictName) == 0) {
    *dictionary = context->cachedDictionary;
    return kMkOk;
  }
  for (MatchKeyDictionary *d = context->dictionaries; d != nullptr; d = d->next) {
    if (strCmpNoCase(d->name, dictName) != 0) continue;
    copyText(context->cachedName, sizeof context->cachedName, d->name);
    context->cachedDictionary = d;
    *dictionary = d;
    return kMkOk;
  }
  return kMkNameInvalid;
}

int32_t mkResolveKept(MatchKeyContext *context, const char *dictName, KeptDictionary *kept,
                      MatchKeyDictionary **dictionary) {
  // The name is not compared on this quick path, so one KeptDictionary must serve one dictName
  // only.
  if (kept->dictionary != nullptr && kept->context == context && kept->changes == context->changes) {
    *dictionary = kept->dictionary;
    return kMkOk;
  }
  int32_t code = mkResolve(context, dictName, dictionary);
  if (code == kMkOk) *kept = {context, *dictionary, context->changes};
  return code;
}

void mkFreeDictionary(MatchKeyDictionary *dictionary) {
  cbFree(dictionary->fieldSlots);
  cbFree(dictionary->fields);
  cbFree(dictionary->record);
  cbFree(dictionary);
}

// The slot count is a power of two, so the mask can replace a division, and at least twice the
// field count: 10 fields get 32 slots, 20 get 64. The slots left empty are what ends a search in
// mkFindField.
bool mkIndexFields(MatchKeyDictionary *dictionary) {
  uint32_t slots = kMinFieldSlots;
  while (slots < 2u * static_cast<uint32_t>(dictionary->fieldCount)) slots *= 2;
  dictionary->fieldSlots = allocZeroed<int16_t>(slots);
  if (dictionary->fieldSlots == nullptr) return false;
  // The mask must be set before the loop, since mkFindField and firstFieldSlot use it.
  dictionary->fieldSlotMask = slots - 1;
  for (int i = 0; i < dictionary->fieldCount; ++i) {
    const char *name = dictionary->fields[i].name;
    // When a name occurs twice, the first field in file order is the one found by name.
    if (mkFindField(dictionary, name) != nullptr) continue;
    uint32_t slot = firstFieldSlot(dictionary, name);
    while (dictionary->fieldSlots[slot] != 0) slot = (slot + 1) & dictionary->fieldSlotMask;
    // Entries are field index plus one, as 0 marks an empty slot.
    dictionary->fieldSlots[slot] = static_cast<int16_t>(i + 1);
  }
  return true;
}

const MatchKeyField *mkFindField(const MatchKeyDictionary *dictionary, const char *fieldName) {
  if (fieldName == nullptr) return nullptr;
  for (uint32_t slot = firstFieldSlot(dictionary, fieldName);; slot = (slot + 1) & dictionary->fieldSlotMask) {
    int16_t entry = dictionary->fieldSlots[slot];
    if (entry == 0) return nullptr;
    const MatchKeyField &field = dictionary->fields[entry - 1];
    if (strCmpNoCase(field.name, fieldName) == 0) return &field;
  }
}

const MatchKeyField *mkFindAndKeepField(const MatchKeyContext *context, const MatchKeyDictionary *dictionary,
                                        const char *fieldName, KeptField *kept) {
  const MatchKeyField *field = mkFindField(dictionary, fieldName);
  if (field != nullptr) *kept = {dictionary, field, context->changes};
  return field;
}

int32_t mkInit(MatchKeyContext **context) {
  MatchKeyContext *created = allocZeroed<MatchKeyContext>();
  if (created == nullptr) return kMkNoMemory;
  // On failure the half-made context is freed and the caller's pointer is left untouched.
  if (tblCreateRegistry(&created->registry) != 0) {
    cbFree(created);
    return kMkNoMemory;
  }
  *context = created;
  return kMkOk;
}

void mkClose(MatchKeyContext *context) {
  tblFreeAll(context->registry);
  while (MatchKeyDictionary *dictionary = context->dictionaries) {
    // The list head moves on before the dictionary is freed, as its next pointer is gone
    // afterwards.
    context->dictionaries = dictionary->next;
    mkFreeDictionary(dictionary);
  }
  cbFree(context);
}

int32_t mkFree(MatchKeyContext *context, const char *dictName) {
  MatchKeyDictionary *dictionary;
  int32_t code = mkResolve(context, dictName, &dictionary);
  if (code != kMkOk) return code;
  for (MatchKeyDictionary **link = &context->dictionaries; *link != nullptr; link = &(*link)->next) {
    if (*link != dictionary) continue;
    *link = dictionary->next;
    break;
  }
  mkFreeDictionary(dictionary);
  // mkResolve has just cached this very dictionary, so without the reset the next lookup of its
  // name would return freed memory.
  context->cachedName[0] = '\0';
  context->cachedDictionary = nullptr;
  ++context->changes;
  return kMkOk;
}

}  // namespace vorn
