// Index keys built from records: a key definition names where each part of
// a key comes from (columns of the record, a field of a delimited record,
// a named column of a file with a header, or a field of its standardized
// match key); the parts are joined with a
// backslash, so that the first is the key and the rest its payload.
#ifndef VORN_PIPELINE_KEYS_KEY_DEFINITION_H
#define VORN_PIPELINE_KEYS_KEY_DEFINITION_H

#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::pipeline {

class MatchKeys;

// The longest key that a query can name: keys are cut to it.
constexpr size_t kLongestKey = 79;

struct KeyPart {
  enum Source { kColumns, kField, kColumnName, kMatchKeyField };
  Source source = kColumns;
  int first = 0;          // first column, or the field number
  int last = 0;           // last column
  std::string fieldName;  // the match-key field, or the header's column
  int cutFirst = 0;       // characters cutFirst..cutLast of the value; 0: all of it
  int cutLast = 0;
  std::string text;       // as written, for messages
};

using KeyDefinition = std::vector<KeyPart>;

// Parses one part: "12-20" or "12" (columns), "#3" (field 3 of a delimited
// record), "{LN}" (match-key field LN), each optionally followed by "[a-b]"
// or "[a]" (characters of the value). Throws std::invalid_argument.
KeyPart parseKeyPart(const std::string &text);

// A part over records read with a header row: any part parseKeyPart reads
// when text starts with a digit, '#' or '{', else a column name
// ("surname", "surname[1-4]"). Throws std::invalid_argument.
KeyPart parseHeaderKeyPart(const std::string &text);

// What the parts of a key read. A column-name part must have been made the
// field part (#N) of its column before keys are built.
struct RecordView {
  const std::string *raw = nullptr;  // the record as read, without its line end
  char delimiter = '\0';             // of delimited records; '\0' for fixed columns
  const std::vector<std::string> *fields = nullptr;  // of a record read with a header; then raw is unused
  const MatchKeys *matchKeys = nullptr;
  std::string dictName;              // the dictionary whose current record is the match key
};

// Why part cannot be read from records: a match-key field that the
// dictionary dictName of keys lacks, characters past the end of the field,
// or columns past rawLength, the length of the record as read (0: not
// known). Empty when it can be read.
std::string whyNotReadable(const KeyPart &part, const MatchKeys &keys, const std::string &dictName,
                           size_t rawLength);

// The key of a record: every part's value without blanks at its ends, runs
// of blanks made one, upper-cased, the characters that mean something in
// keys and queries (backslash, double quote, plus) made blanks, and cut to
// kLongestKey. Empty when any part is empty: such a record has no key.
std::string buildKey(const KeyDefinition &definition, const RecordView &record);

// Field number (from 1) of a delimited record; double quotes enclose
// delimiters and are dropped.
std::string delimitedField(const std::string &record, char delimiter, int number);

}  // namespace vorn::pipeline

#endif
