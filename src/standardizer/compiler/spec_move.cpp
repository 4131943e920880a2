// MOVE: the items of the auxiliary output list, read from the line as
// written: quoted literals, NEWLINE, ORIGINAL_RECORD and match-key fields.
#include <cstring>
#include <string_view>

#include "frame/memory.h"
#include "frame/text.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/spec_file.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// The cast keeps bytes above 127 from comparing as negative and ending the scan. Codes 0 to 13
// except tab stop it, so the terminator, a line feed and a carriage return all count as the end of
// the line.
bool endsScan(char c) { return static_cast<unsigned char>(c) < 14 && c != '\t'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

const char kNewlineItem[] = "\n";

// The text of the next item (null for a field), or a message number.
struct MoveItem {
  char *text;
  char field[3];
  int message;  // -1: none
};

// There is no escape for a quote inside the literal: the next one closes it. The length test runs
// only on a character that is not a quote, so 199 characters and then the closing quote pass,
// while a 200th character gives message 2.
MoveItem quotedItem(const char **cursor) {
  const char *start = *cursor + 1;
  const char *end = start;
  while (*end != '"') {
    if (endsScan(*end) || end - start == kMoveLiteralMax) return {nullptr, {}, 2};
    ++end;
  }
  *cursor = end + 1;
  char *text = dupText(start, static_cast<size_t>(end - start));
  return {text, {}, text == nullptr ? 1 : -1};
}

MoveItem fieldItem(const char **cursor) {
  const char *start = *cursor + 1;
  const char *end = start;
  while (*end != '}') {
    if (endsScan(*end)) return {nullptr, {}, 4};
    // A name has at most two characters, which leaves the last byte of the zeroed field as its
    // terminator.
    if (end - start == 2) return {nullptr, {}, 3};
    ++end;
  }
  *cursor = end + 1;
  MoveItem item = {nullptr, {}, -1};
  std::memcpy(item.field, start, static_cast<size_t>(end - start));
  return item;
}

// The word runs to the next blank or the end of the line, so a quote or brace that follows
// directly is part of it and makes it unknown (message 0).
MoveItem keywordItem(const char **cursor) {
  const char *start = *cursor;
  const char *end = start;
  while (!endsScan(*end) && !isBlank(*end)) ++end;
  *cursor = end;
  std::string_view word(start, static_cast<size_t>(end - start));
  char *text = nullptr;
  if (word == "NEWLINE" || word == "newline") {
    text = dupText(kNewlineItem);
  } else if (word == "ORIGINAL_RECORD" || word == "original_record") {
    text = static_cast<char *>(cbMalloc(kOriginalRecordSize));
    if (text != nullptr) copyText(text, kOriginalRecordSize, kOriginalRecordItem);
  } else {
    return {nullptr, {}, 0};
  }
  return {text, {}, text == nullptr ? 1 : -1};
}

MoveItem nextItem(const char **cursor) {
  switch (**cursor) {
    case '"':
      return quotedItem(cursor);
    case '{':
      return fieldItem(cursor);
    case 'N':
    case 'n':
    case 'O':
    case 'o':
      return keywordItem(cursor);
    default:
      return {nullptr, {}, 4};
  }
}

}  // namespace

void commandMove(StanHandle *stan, SpecLine *line) {
  const char *cursor = stan->specLineCopy;
  while (isBlank(*cursor)) ++cursor;
  // Steps over the four letters of the command word; the items come from the unchanged copy
  // because literals must keep their case.
  cursor += 4;
  for (;;) {
    while (isBlank(*cursor)) ++cursor;
    if (endsScan(*cursor)) return;
    MoveItem item = nextItem(&cursor);
    // A full list is noticed only after the item has been read, so its text is released below.
    // Items stored before a faulty one stay in the list.
    if (item.message < 0 && stan->moveCount == kMaxMoveItems) item.message = 5;
    if (item.message >= 0) {
      cbFree(item.text);
      specLineError(stan, line, item.message);
      return;
    }
    AuxItem &output = stan->auxOutputList->outputs[stan->moveCount++];
    output.text = item.text;
    std::memcpy(output.field, item.field, sizeof output.field);
    output.process = -1;
  }
}

}  // namespace vorn
