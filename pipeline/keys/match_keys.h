// A match-key context owned by a pipeline, and reading the fields of
// its dictionaries' current records.
#ifndef VORN_PIPELINE_KEYS_MATCH_KEYS_H
#define VORN_PIPELINE_KEYS_MATCH_KEYS_H

#include <string>

#include "vorn/matchkey.h"

namespace vorn::pipeline {

class MatchKeys {
 public:
  MatchKeys();
  ~MatchKeys();
  MatchKeys(const MatchKeys &) = delete;
  MatchKeys &operator=(const MatchKeys &) = delete;

  VORN_MatchKeyContext *context() const { return context_; }
  // Loads the dictionary file path under name.
  void loadDictionary(const std::string &name, const std::string &path);
  // The record length of dictionary name.
  int recordLength(const std::string &dictName) const;
  // The value of field in dictionary's current record, trailing blanks included.
  std::string field(const std::string &dictName, const std::string &fieldName) const;
  // Whether dictionary name has a field of that name.
  bool hasField(const std::string &dictName, const std::string &fieldName) const;
  // The length of the field, 0 when the dictionary has no such field.
  int fieldLength(const std::string &dictName, const std::string &fieldName) const;
  // The names of the dictionary's fields, in its order, with a blank between.
  std::string fieldNames(const std::string &dictName) const;
  // Sets the dictionary's whole record to text, cut or padded with blanks.
  void setRecord(const std::string &dictName, const std::string &text) const;

 private:
  VORN_MatchKeyContext *context_ = nullptr;
};

// The text of a match-key code.
std::string matchKeyCodeText(int32_t code);

// The name the pipelines give the dictionary of a file: the file's name
// without its folder and its four-character extension, as the standardizer
// names its own.
std::string dictionaryNameOf(const std::string &path);

}  // namespace vorn::pipeline

#endif
