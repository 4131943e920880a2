// A pipeline's match-key context.
#include "pipeline/keys/match_keys.h"

#include "pipeline/host/code_text.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// Wraps one match-key context of the C library, from its creation to its closing. Dictionaries are
// loaded into it under a name, and the other calls use that name to ask for the layout or to set
// and read the current record. That record is state inside the context: setRecord replaces it, and
// field then reads from it. Most failing codes go to failCall with the dictionary's name and the
// code's text, while the field lookups answer with 0 or leave the field out.
constexpr size_t kLongestField = 256;

}  // namespace

std::string matchKeyCodeText(int32_t code) { return codeText(VORN_mkQueryCodeEnum, code); }

std::string dictionaryNameOf(const std::string &path) {
  // Without a slash, find_last_of gives npos and adding 1 wraps to 0, so the whole path is the
  // name. "ref/usname.dct" gives "usname"; a name of four characters or fewer is kept as it is.
  std::string name = path.substr(path.find_last_of('/') + 1);
  return name.size() > 4 ? name.substr(0, name.size() - 4) : name;
}

MatchKeys::MatchKeys() {
  if (VORN_mkInit(&context_) != VORN_MK_OK) failInput("VORN_mkInit: out of memory");
}

// The context is closed once because copying is deleted, so no second object can hold the same
// pointer.
MatchKeys::~MatchKeys() { VORN_mkClose(context_); }

void MatchKeys::loadDictionary(const std::string &name, const std::string &path) {
  int32_t code = VORN_mkDictLoad(context_, name.c_str(), name.c_str(), path.c_str());
  if (code != VORN_MK_OK) failCall("matchkey", code, path + ": the dictionary does not load: " + matchKeyCodeText(code));
}

int MatchKeys::recordLength(const std::string &dictName) const {
  int16_t length = 0;
  int32_t code = VORN_mkGetLen(context_, dictName.c_str(), &length);
  if (code != VORN_MK_OK) failCall("matchkey", code, "dictionary " + dictName + ": " + matchKeyCodeText(code));
  return length;
}

std::string MatchKeys::field(const std::string &dictName, const std::string &fieldName) const {
  // The library call is given no buffer size, so the buffer must hold the longest value and its
  // closing zero.
  char value[kLongestField + 1];
  int32_t code = VORN_mkGet(context_, dictName.c_str(), fieldName.c_str(), value);
  if (code != VORN_MK_OK)
    failCall("matchkey", code, "dictionary " + dictName + ", field " + fieldName + ": " + matchKeyCodeText(code));
  return value;
}

bool MatchKeys::hasField(const std::string &dictName, const std::string &fieldName) const {
  return fieldLength(dictName, fieldName) > 0;
}

int MatchKeys::fieldLength(const std::string &dictName, const std::string &fieldName) const {
  char type[2];
  int16_t offset = 0;
  int16_t length = 0;
  char missing = ' ';
  int32_t code = VORN_mkAttrib(context_, dictName.c_str(), fieldName.c_str(), type, &offset, &length, &missing);
  // A failing code of whatever kind counts as no such field, an unknown dictionary included.
  return code == VORN_MK_OK ? length : 0;
}

std::string MatchKeys::fieldNames(const std::string &dictName) const {
  int16_t count = 0;
  // The code is not looked at: count stays 0 when the call fails, and the list is then empty.
  // Field numbers run from 1.
  VORN_mkGetNumFields(context_, dictName.c_str(), &count);
  std::string names;
  for (int16_t number = 1; number <= count; ++number) {
    char name[3] = "";
    char type[3] = "";
    int16_t offset = 0;
    int16_t length = 0;
    if (VORN_mkGetFieldDef(context_, dictName.c_str(), number, name, type, &offset, &length) != VORN_MK_OK) continue;
    if (!names.empty()) names.push_back(' ');
    names.append(name);
  }
  return names;
}

// It is const because only the library's context changes, not the pointer held here.
void MatchKeys::setRecord(const std::string &dictName, const std::string &text) const {
  std::string record = text.substr(0, static_cast<size_t>(recordLength(dictName)));
  // A short text is filled up, so nothing of the previous record stays behind: with a length of
  // 10, "ABC" is followed by seven blanks.
  record.resize(static_cast<size_t>(recordLength(dictName)), ' ');
  int32_t code = VORN_mkCopyFromString(context_, dictName.c_str(), record.c_str());
  if (code != VORN_MK_OK) failCall("matchkey", code, "dictionary " + dictName + ": " + matchKeyCodeText(code));
}

}  // namespace vorn::pipeline
