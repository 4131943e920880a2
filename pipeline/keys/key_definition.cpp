// Parsing key parts and building keys from records.
#include "pipeline/keys/key_definition.h"

#include <algorithm>
#include <cctype>

#include "pipeline/files/text_files.h"
#include "pipeline/keys/match_keys.h"

namespace vorn::pipeline {
namespace {

// Turns the text of a key part into a KeyPart, and a list of parts plus one record into an index
// key. Parsing is one pass from left to right: the small readers share a position, move it past
// what they took, and text left over at the end is an error that quotes the whole part. Building
// fetches a part's value from the raw record, the split fields or the match key, normalizes it,
// cuts it and joins it to the others. Between the two, whyNotReadable tests a parsed part against
// a dictionary and a record length.
[[noreturn]] void badPart(const std::string &text, const char *why) {
  throw std::invalid_argument("key part '" + text + "': " + why);
}

// Reads a number from 1 to 32767 at text[at], moving at past it.
int readNumber(const std::string &text, size_t &at, const std::string &whole) {
  // A start equal to the final position means that no digit was read, which tells a missing number
  // from the number 0.
  size_t start = at;
  long value = 0;
  // The loop stops once value passes 32767, so a long run of digits cannot overflow it: "999999"
  // stops at 99999 and is then refused as out of range.
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value <= 32767)
    value = value * 10 + (text[at++] - '0');
  if (at == start) badPart(whole, "a number is expected");
  if (value < 1 || value > 32767) badPart(whole, "numbers run from 1 to 32767");
  return static_cast<int>(value);
}

// "a" or "a-b" at text[at]; b is a when there is no range.
void readRange(const std::string &text, size_t &at, int &first, int &last, const std::string &whole) {
  first = readNumber(text, at, whole);
  last = first;
  if (at < text.size() && text[at] == '-') {
    ++at;
    last = readNumber(text, at, whole);
  }
  if (last < first) badPart(whole, "a range must not end before it starts");
}

// Text must not be empty, which the caller checks. "12-20" leaves at on 5 with columns 12 to 20,
// "#3" leaves it on 2 with field 3, and "{LN}" leaves it on 4 with the name LN; a cut may follow
// from there.
void readSource(const std::string &text, size_t &at, KeyPart &part) {
  if (text[at] == '#') {
    part.source = KeyPart::kField;
    ++at;
    part.first = readNumber(text, at, text);
  } else if (text[at] == '{') {
    size_t close = text.find('}', at);
    if (close == std::string::npos) badPart(text, "the field name has no closing brace");
    part.source = KeyPart::kMatchKeyField;
    part.fieldName = text.substr(at + 1, close - at - 1);
    if (part.fieldName.empty() || part.fieldName.size() > 2) badPart(text, "match-key field names have 1 or 2 characters");
    at = close + 1;
  } else {
    part.source = KeyPart::kColumns;
    readRange(text, at, part.first, part.last, text);
  }
}

// "[a-b]" or "[a]" at text[at], moving at past it.
void readCut(const std::string &text, size_t &at, KeyPart &part) {
  ++at;
  readRange(text, at, part.cutFirst, part.cutLast, text);
  if (at >= text.size() || text[at] != ']') badPart(text, "the character range has no closing bracket");
  ++at;
}

// Columns count from 1 and include both ends, so 3 to 5 of "ABCDEF" is "CDE". A record that ends
// inside the range gives what it has, and one that ends before it gives an empty string, where
// substr could throw.
std::string columns(const std::string &record, int first, int last) {
  if (static_cast<size_t>(first) > record.size()) return std::string();
  return record.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

std::string valueOf(const KeyPart &part, const RecordView &record) {
  switch (part.source) {
    case KeyPart::kColumns:
      return columns(*record.raw, part.first, part.last);
    case KeyPart::kField:
      // Fields already split by the header reader win over the raw record, which may be unset
      // then. A row with too few fields reads as empty.
      if (record.fields != nullptr)
        return static_cast<size_t>(part.first) <= record.fields->size() ? (*record.fields)[part.first - 1]
                                                                        : std::string();
      return delimitedField(*record.raw, record.delimiter, part.first);
    // A column name that was not resolved to its field number reads as empty, so buildKey gives no
    // key for the record.
    case KeyPart::kColumnName:
      break;
    case KeyPart::kMatchKeyField:
      return record.matchKeys->field(record.dictName, part.fieldName);
  }
  return std::string();
}

// The value as keys hold it: see buildKey.
std::string normalized(const std::string &value) {
  std::string text;
  for (char c : value) {
    // Turning the special characters into blanks comes before the blank test, so they also merge
    // with their neighbours: a"+b becomes "A B". Leading blanks are dropped because text is still
    // empty, and at most one can remain at the end.
    if (c == '\\' || c == '"' || c == '+' || c == '\t') c = ' ';
    if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
    text.push_back(c);
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return upperCase(text);
}

}  // namespace

KeyPart parseKeyPart(const std::string &text) {
  if (text.empty()) badPart(text, "it is empty");
  KeyPart part;
  part.text = text;
  size_t at = 0;
  readSource(text, at, part);
  if (at < text.size() && text[at] == '[') readCut(text, at, part);
  // Catches leftovers such as the "x" in "12-20x" or a second cut after the first.
  if (at != text.size()) badPart(text, "unexpected text after the part");
  return part;
}

KeyPart parseHeaderKeyPart(const std::string &text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '#' || text[0] == '{')
    return parseKeyPart(text);
  KeyPart part;
  part.text = text;
  part.source = KeyPart::kColumnName;
  // The last bracket is taken, so a column name may hold brackets itself: "a[b][1-4]" is the
  // column "a[b]" cut to 1-4. A bracket at the very start is left as part of the name.
  size_t open = text.rfind('[');
  if (open != std::string::npos && open > 0 && text.back() == ']') {
    readCut(text, open, part);
    if (open != text.size()) badPart(text, "unexpected text after the character range");
    // The bracket is searched for again because readCut has moved open to the end of the text.
    part.fieldName = text.substr(0, text.rfind('['));
  } else {
    part.fieldName = text;
  }
  return part;
}

std::string whyNotReadable(const KeyPart &part, const MatchKeys &keys, const std::string &dictName,
                           size_t rawLength) {
  std::string head = "key part '" + part.text + "': ";
  // Only the last column is tested, as a range cannot end before it starts. With a record of 80
  // characters, "75-90" is refused for column 90.
  if (part.source == KeyPart::kColumns && rawLength > 0 && static_cast<size_t>(part.last) > rawLength)
    return head + "column " + std::to_string(part.last) + " is past the end of the record, which has " +
           std::to_string(rawLength) + " characters";
  if (part.source != KeyPart::kMatchKeyField) return std::string();
  int length = keys.fieldLength(dictName, part.fieldName);
  if (length == 0)
    return head + "the dictionary " + dictName + " has no field " + part.fieldName + "; its fields are " +
           keys.fieldNames(dictName);
  // A part without a cut has cutLast 0 and passes.
  if (part.cutLast > length)
    return head + "the field " + part.fieldName + " has " + std::to_string(length) + " characters";
  return std::string();
}

std::string buildKey(const KeyDefinition &definition, const RecordView &record) {
  std::string key;
  for (const KeyPart &part : definition) {
    std::string value = normalized(valueOf(part, record));
    // The cut counts characters of the normalized value, not of the raw one. It is normalized
    // again because it can end on a blank: characters 1-5 of "MARY ANN" are "MARY ", which becomes
    // "MARY".
    if (part.cutFirst > 0) value = normalized(columns(value, part.cutFirst, part.cutLast));
    if (value.empty()) return std::string();
    if (!key.empty()) key.push_back('\\');
    key += value;
  }
  // Cutting at 79 characters can leave a blank or a separator at the end, so these are stripped
  // afterwards and the key ends in a character of a value.
  key.resize(std::min(key.size(), kLongestKey));
  while (key.back() == ' ' || key.back() == '\\') key.pop_back();
  return key;
}

std::string delimitedField(const std::string &record, char delimiter, int number) {
  std::string field;
  int current = 1;
  bool quoted = false;
  for (char c : record) {
    // A quote only switches the state and is never copied, so field 2 of a,"b,c",d is b,c. The
    // last field has no delimiter after it and is returned after the loop; a number past it gives
    // an empty string.
    if (c == '"') {
      quoted = !quoted;
    } else if (c == delimiter && !quoted) {
      if (current == number) return field;
      ++current;
    } else if (current == number) {
      field.push_back(c);
    }
  }
  return current == number ? field : std::string();
}

}  // namespace vorn::pipeline
