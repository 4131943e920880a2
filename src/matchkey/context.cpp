// The match-key context: creating and closing it, resolving dictionary and
// field names, and releasing a dictionary.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"

namespace vorn {
namespace {

void freeDictionary(MatchKeyDictionary *dictionary) {
  cbFree(dictionary->fields);
  cbFree(dictionary->record);
  cbFree(dictionary);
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

const MatchKeyField *mkFindField(const MatchKeyDictionary *dictionary, const char *fieldName) {
  if (fieldName == nullptr) return nullptr;
  for (int i = 0; i < dictionary->fieldCount; ++i)
    if (strCmpNoCase(dictionary->fields[i].name, fieldName) == 0) return &dictionary->fields[i];
  return nullptr;
}

int32_t mkInit(MatchKeyContext **context) {
  MatchKeyContext *created = allocZeroed<MatchKeyContext>();
  if (created == nullptr) return kMkNoMemory;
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
    context->dictionaries = dictionary->next;
    freeDictionary(dictionary);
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
  freeDictionary(dictionary);
  context->cachedName[0] = '\0';
  context->cachedDictionary = nullptr;
  return kMkOk;
}

}  // namespace vorn
