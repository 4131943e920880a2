// Field access on a dictionary's match-key record: writing values with the
// justification of their field type, reading fields and the whole record,
// describing the fields, and the texts of the family's codes.
#include <cstdint>
#include <cstring>

#include "frame/codes.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"

namespace vorn {
namespace {

// Reads, writes and describes the fields of a dictionary's fixed-width record. The functions that
// take a dictionary name go through mkResolve and hand on its code when it fails; those that take
// a dictionary or a field skip that lookup for callers that hold one already. A write runs from
// mkSet through mkSetIn and mkSetField to writeValue, which picks the justification by field type.
// The record has no terminator, so the code works by offset and length and adds a terminator only
// to the caller's copy.
constexpr int kNumericNameDigits = 4;  // the column that numeric names line up in
constexpr CodeText kCodeTexts[] = {VORN_MK_CODES(VORN_CODE_TEXT)};

bool hasLetter(const char *value) {
  for (; *value != '\0'; ++value)
    if (isAlphaChar(static_cast<unsigned char>(*value))) return true;
  return false;
}

// Removes leading zeros in place; a value of zeros only becomes "0".
void suppressZeros(char *value) {
  // An empty value also leaves here, so the step back below cannot go under zero.
  if (value[0] != '0') return;
  size_t zeros = 0;
  while (value[zeros] == '0') ++zeros;
  // "000" counts three zeros and steps back to keep the last one; "0070" counts two and becomes
  // "70".
  if (value[zeros] == '\0') --zeros;
  // Source and target overlap, which memmove allows; the extra character carries the terminator
  // along.
  std::memmove(value, value + zeros, std::strlen(value + zeros) + 1);
}

// Cuts at the right end: in a width of 4, "ABCDEF" gives "ABCD", and "AB" gives "AB" with two
// blanks after it.
void placeLeft(char *field, size_t width, const char *value, size_t length) {
  size_t kept = length < width ? length : width;
  copyShort(field, value, kept);
  fillBlanks(field + kept, width - kept);
}

// Cuts at the left end: in a width of 3, "12345" keeps "345", and "7" gets two blanks before it.
void placeRight(char *field, size_t width, const char *value, size_t length) {
  if (length >= width) {
    std::memcpy(field, value + (length - width), width);
    return;
  }
  fillBlanks(field, width - length);
  copyShort(field + (width - length), value, length);
}

// Lines the leading digits of a numeric name up in a four-character column.
void placeNumericName(char *field, size_t width, const char *value, size_t length) {
  size_t digits = 0;
  while (value[digits] >= '0' && value[digits] <= '9') ++digits;
  // Too many digits are only reported; the value is still written, without an indent.
  if (digits > kNumericNameDigits)
    msgPrint("Bad numeric name for input:  %s  - continuing\n", value);
  // "12A" has two digits and is indented by two, so its digits end in the fourth column. A value
  // with no leading digit, or with four or more, starts at the field's first character.
  size_t indent = digits >= 1 && digits <= 3 ? kNumericNameDigits - digits : 0;
  // Both numbers are unsigned, so in a field narrower than the indent, width - indent would wrap
  // to a huge count.
  if (indent > width) indent = width;
  std::memset(field, ' ', indent);
  placeLeft(field + indent, width - indent, value, length);
}

// An M value is treated by its content: "0012" loses its zeros and goes right as "12", while
// "0012A" keeps them and goes left. Numeric names are tested first, because they are M fields too
// and would otherwise miss their column. The value may be shortened in place.
void writeValue(const MatchKeyField &field, char *record, char *value) {
  bool letter = field.type == 'M' && hasLetter(value);
  if (field.suppressZeros || (field.type == 'M' && !letter)) suppressZeros(value);
  // Measured only after the zeros are gone, as suppressZeros may have shortened the value.
  size_t length = std::strlen(value);
  char *target = record + field.offset;
  size_t width = static_cast<size_t>(field.length);
  if (field.numericName)
    placeNumericName(target, width, value, length);
  else if (field.type == 'C' || letter)
    placeLeft(target, width, value, length);
  else
    placeRight(target, width, value, length);
}

// Whether the eight characters at text are all blanks.
bool isBlankWord(const char *text) {
  // Eight equal bytes make the same number in either byte order.
  constexpr uint64_t kBlanks = 0x2020202020202020u;
  uint64_t word;
  // The copy allows text at any address, where reading it through a uint64_t pointer would need
  // alignment.
  std::memcpy(&word, text, sizeof word);
  return word == kBlanks;
}

// Resolves the dictionary and the field; match-key codes.
int32_t resolveField(MatchKeyContext *context, const char *dictName, const char *fieldName,
                     MatchKeyDictionary **dictionary, const MatchKeyField **field) {
  // The field is stored only when the dictionary resolves, so a caller may read it only after
  // kMkOk.
  int32_t code = mkResolve(context, dictName, dictionary);
  if (code != kMkOk) return code;
  *field = mkFindField(*dictionary, fieldName);
  return *field != nullptr ? kMkOk : kMkFieldNotFound;
}

// Output arguments are optional: a null one is not wanted.
template <typename T>
void storeIfWanted(T *to, T value) {
  if (to != nullptr) *to = value;
}

}  // namespace

int32_t mkSet(MatchKeyContext *context, const char *dictName, const char *fieldName, char *value) {
  MatchKeyDictionary *dictionary;
  int32_t code = mkResolve(context, dictName, &dictionary);
  return code != kMkOk ? code : mkSetIn(dictionary, fieldName, value);
}

int32_t mkGet(MatchKeyContext *context, const char *dictName, const char *fieldName, char *out) {
  MatchKeyDictionary *dictionary;
  int32_t code = mkResolve(context, dictName, &dictionary);
  return code != kMkOk ? code : mkGetIn(dictionary, fieldName, out);
}

// A null value counts as an empty one, which fills the whole field with blanks whatever its type.
void mkSetField(MatchKeyDictionary *dictionary, const MatchKeyField &field, char *value) {
  char empty[1] = {'\0'};
  writeValue(field, dictionary->record, value != nullptr ? value : empty);
}

// Zero characters, such as mkCopyFromString leaves after a short text, are copied like others, so
// out can end as a string before the field length.
void mkGetField(const MatchKeyDictionary *dictionary, const MatchKeyField &field, char *out) {
  std::memcpy(out, dictionary->record + field.offset, static_cast<size_t>(field.length));
  out[field.length] = '\0';
}

void mkGetTrimmedField(const MatchKeyDictionary *dictionary, const MatchKeyField &field, bool keepLeading,
                       char *out) {
  const char *text = dictionary->record + field.offset;
  size_t end = static_cast<size_t>(field.length);
  // The value stops at the first zero character, and blanks are then trimmed from that end rather
  // than from the field's end.
  if (const void *zero = std::memchr(text, '\0', end)) end = static_cast<size_t>(static_cast<const char *>(zero) - text);
  size_t start = 0;
  // Blanks go eight at a time while a whole word remains, then singly: 11 leading blanks take one
  // word step and three single ones. start never passes end, so the unsigned difference cannot
  // wrap, and an all-blank field ends with both equal and gives an empty string.
  if (!keepLeading) {
    while (end - start >= sizeof(uint64_t) && isBlankWord(text + start)) start += sizeof(uint64_t);
    while (start < end && text[start] == ' ') ++start;
  }
  while (end - start >= sizeof(uint64_t) && isBlankWord(text + end - sizeof(uint64_t))) end -= sizeof(uint64_t);
  while (end > start && text[end - 1] == ' ') --end;
  std::memcpy(out, text + start, end - start);
  out[end - start] = '\0';
}

int32_t mkSetIn(MatchKeyDictionary *dictionary, const char *fieldName, char *value) {
  const MatchKeyField *field = mkFindField(dictionary, fieldName);
  if (field == nullptr) return kMkFieldNotFound;
  mkSetField(dictionary, *field, value);
  return kMkOk;
}

int32_t mkGetIn(const MatchKeyDictionary *dictionary, const char *fieldName, char *out) {
  const MatchKeyField *field = mkFindField(dictionary, fieldName);
  if (field == nullptr) return kMkFieldNotFound;
  // With a null out the call still tells by its code whether the field exists.
  if (out != nullptr) mkGetField(dictionary, *field, out);
  return kMkOk;
}

int32_t mkCopy(MatchKeyContext *context, const char *dictName, char *out) {
  MatchKeyDictionary *dictionary;
  int32_t code = mkResolve(context, dictName, &dictionary);
  // A null out makes this a plain check that the dictionary is loaded.
  if (code != kMkOk || out == nullptr) return code;
  mkCopyRecord(dictionary, out);
  return kMkOk;
}

void mkCopyRecord(const MatchKeyDictionary *dictionary, char *out) {
  std::memcpy(out, dictionary->record, static_cast<size_t>(dictionary->recordLength));
  out[dictionary->recordLength] = '\0';
}

int32_t mkCopyFromString(MatchKeyContext *context, const char *dictName, const char *text) {
  MatchKeyDictionary *dictionary;
  int32_t code = mkResolve(context, dictName, &dictionary);
  if (code != kMkOk) return code;
  size_t recordLength = static_cast<size_t>(dictionary->recordLength);
  // strnlen reads no further than the record length, so a longer text is cut there; a null text
  // counts as empty.
  size_t length = text != nullptr ? strnlen(text, recordLength) : 0;
  if (length > 0) std::memcpy(dictionary->record, text, length);
  // With a record length of 10, "ABC" fills three characters and zeros the other seven, so nothing
  // of the earlier record remains. mkClearRecord fills with blanks instead.
  std::memset(dictionary->record + length, '\0', recordLength - length);
  return kMkOk;
}

int32_t mkClear(MatchKeyContext *context, const char *dictName) {
  MatchKeyDictionary *dictionary;
  int32_t code = mkResolve(context, dictName, &dictionary);
  if (code != kMkOk) return code;
  mkClearRecord(dictionary);
  return kMkOk;
}

void mkClearRecord(MatchKeyDictionary *dictionary) {
  std::memset(dictionary->record, ' ', static_cast<size_t>(dictionary->recordLength));
}

int32_t mkAttrib(MatchKeyContext *context, const char *dictName, const char *fieldName,
                 char typePair[2], int16_t *offset, int16_t *length, char *missingType) {
  MatchKeyDictionary *dictionary;
  const MatchKeyField *field;
  int32_t code = resolveField(context, dictName, fieldName, &dictionary, &field);
  if (code != kMkOk) return code;
  // These two characters get no terminator, unlike the type that mkFieldDef gives.
  if (typePair != nullptr) {
    typePair[0] = field->type;
    typePair[1] = field->subtype;
  }
  storeIfWanted(offset, field->offset);
  storeIfWanted(length, field->length);
  storeIfWanted(missingType, field->missingType);
  return kMkOk;
}

int32_t mkFieldCount(MatchKeyContext *context, const char *dictName, int16_t *count) {
  MatchKeyDictionary *dictionary;
  int32_t code = mkResolve(context, dictName, &dictionary);
  if (code == kMkOk) storeIfWanted(count, dictionary->fieldCount);
  return code;
}

int32_t mkFieldDef(MatchKeyContext *context, const char *dictName, int16_t fieldNumber,
                   char name[3], char type[3], int16_t *offset, int16_t *length) {
  MatchKeyDictionary *dictionary;
  int32_t code = mkResolve(context, dictName, &dictionary);
  if (code != kMkOk) return code;
  // Checked before the index is formed; field 1 is fields[0] and the last valid number is
  // fieldCount.
  if (fieldNumber < 1 || fieldNumber > dictionary->fieldCount) return kMkFieldNotFound;
  const MatchKeyField &field = dictionary->fields[fieldNumber - 1];
  if (name != nullptr) copyText(name, kFieldNameMax + 1, field.name);
  if (type != nullptr) {
    // A subtype of 0 ends the string early, so a C field gives "C" and an NS field "NS".
    type[0] = field.type;
    type[1] = field.subtype;
    type[2] = '\0';
  }
  storeIfWanted(offset, field.offset);
  storeIfWanted(length, field.length);
  return kMkOk;
}

int32_t mkRecordLength(MatchKeyContext *context, const char *dictName, int16_t *recordLength) {
  MatchKeyDictionary *dictionary;
  int32_t code = mkResolve(context, dictName, &dictionary);
  if (code == kMkOk) storeIfWanted(recordLength, dictionary->recordLength);
  return code;
}

void mkCodeText(int32_t code, char *buffer) { writeCodeText(buffer, codeTextOf(kCodeTexts, code)); }

}  // namespace vorn
