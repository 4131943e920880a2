// The layout of input lines into the formatted record (column formats,
// whole lines, item-delimited formats) and the per-line layout tables that
// VORN_asSetNewFormats derives from the formats.
#include <cstring>

#include "frame/memory.h"
#include "frame/messages.h"
#include "standardizer/runtime/codes.h"
#include "standardizer/runtime/input.h"
#include "standardizer/standardizer.h"

namespace vorn {
namespace {

constexpr int kLineFormatsMax = 20;

bool isLineEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }

size_t lengthBeforeLineEnd(const char *text) {
  size_t length = 0;
  while (!isLineEnd(text[length])) ++length;
  return length;
}

const StanRuntimeState &tables(const RecordReader &r) { return r.stan->runtime; }

bool hasLine(const StanRuntimeState &state, int line) {
  return state.lineLength != nullptr && line >= 0 && line < state.layoutLines;
}

// A column format: its columns of the line, cut at the line's end, and
// blanks up to its slot; a literal: its text and blanks.
void formatText(const Format &format, const char *line, size_t lineLength, char *out) {
  size_t width = format.slotWidth > 0 ? static_cast<size_t>(format.slotWidth) : 0;
  std::memset(out, ' ', width);
  out[width] = '\0';
  if (format.literal[0] != '\0') {
    size_t length = std::strlen(format.literal);
    std::memcpy(out, format.literal, length < width ? length : width);
    return;
  }
  size_t start = format.startColumn > 0 ? static_cast<size_t>(format.startColumn - 1) : 0;
  for (size_t i = 0; i + 1 < width && start + i < lineLength; ++i) out[i] = line[start + i];
}

int32_t layOutColumns(RecordReader &r, int line, const char *text, size_t lineLength) {
  const StanRuntimeState &state = tables(r);
  size_t first = r.length;
  for (int i = 0; i < kLineFormatsMax && state.lineFormats[line][i] != 0; ++i) {
    char piece[kWorkBufferSize];
    const Format &format = r.stan->formats[state.lineFormats[line][i]];
    if (format.slotWidth >= static_cast<int16_t>(sizeof piece)) return kStanTooLong;
    formatText(format, text, lineLength, piece);
    if (!appendToRecord(r, piece, std::strlen(piece))) return kStanTooLong;
  }
  if (r.length > first) r.record[r.length - 1] = '\n';
  if (r.length - first > static_cast<size_t>(state.lineLength[line])) {
    msgPrint("Error: too many chars in input line\n");
    return kStanTooLong;
  }
  return kStanOk;
}

// A line without formats of its own is copied whole, its line end
// included; the formats of later lines move on, and the one that covers
// the line grows by what was copied.
int32_t layOutWhole(RecordReader &r, int line, const char *text, size_t lineLength) {
  size_t length = lineLength;
  if (text[length] != '\0') ++length;
  if (!appendToRecord(r, text, length)) return kStanTooLong;
  StanHandle *stan = r.stan;
  for (int i = 1; i <= stan->formatCount && i < kFormatSlots; ++i) {
    if (stan->formats[i].lineFrom > line) stan->formats[i].outPosition += static_cast<int16_t>(length);
  }
  const StanRuntimeState &state = tables(r);
  if (hasLine(state, line) && state.coveringFormat[line] != 0) {
    stan->formats[state.coveringFormat[line]].slotWidth += static_cast<int16_t>(length);
  }
  return kStanOk;
}

// Where item number (from 1) begins in text, counting the item delimiters
// that stand outside double quotes; -1 when the text has fewer items.
long itemStart(const char *text, char delimiter, int item) {
  bool quoted = false;
  long position = 0;
  for (int seen = 1; seen < item; ++position) {
    char c = text[position];
    if (isLineEnd(c)) return -1;
    if (c == '"') quoted = !quoted;
    if (c == delimiter && !quoted) ++seen;
  }
  return isLineEnd(text[position]) && item > 1 ? -1 : position;
}

// Copies the items of one column format; false when the text ran out.
bool copyItems(RecordReader &r, const Format &format, const char *text, bool *consumed,
               int32_t *code) {
  char delimiter = r.stan->itemDelimiter;
  long position = itemStart(text, delimiter, format.startColumn);
  if (position < 0) return false;
  bool quoted = false;
  for (int items = 0; items < format.fieldWidth; ++position) {
    char c = text[position];
    if (isLineEnd(c)) return false;
    *consumed = true;
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    bool ends = c == delimiter && !quoted;
    char out = ends ? ' ' : c;
    if (!appendToRecord(r, &out, 1)) {
      *code = kStanTooLong;
      return false;
    }
    if (ends) ++items;
  }
  return true;
}

bool copyLiteralItems(RecordReader &r, const Format &format, int32_t *code) {
  for (int item = 0; item < format.fieldWidth; ++item) {
    if (!appendToRecord(r, format.literal, std::strlen(format.literal)) || !appendToRecord(r, " ", 1)) {
      *code = kStanTooLong;
      return false;
    }
  }
  return true;
}

// A format that the text ran out before takes no place: its field is empty,
// not the text of the place it was given when the formats were computed.
void leaveOut(Format &format) {
  format.outPosition = static_cast<int16_t>(kRecordSize);
  format.slotWidth = 0;
}

}  // namespace

int32_t layOutItems(RecordReader &r, int line, const char *text) {
  const StanRuntimeState &state = tables(r);
  if (!hasLine(state, line) || state.lineFormats[line][0] == 0) return layOutWhole(r, line, text, lengthBeforeLineEnd(text));
  bool consumed = false;
  int32_t code = kStanOk;
  size_t lineStart = r.length;
  // The items of a later line stay apart from those of the line before.
  if (r.length > 0 && r.record[r.length - 1] != ' ' && !appendToRecord(r, " ", 1)) return kStanTooLong;
  bool textLeft = true;
  for (int i = 0; i < kLineFormatsMax && state.lineFormats[line][i] != 0; ++i) {
    Format &format = r.stan->formats[state.lineFormats[line][i]];
    if (!textLeft) {
      leaveOut(format);
      continue;
    }
    format.outPosition = static_cast<int16_t>(r.length + 1);
    size_t before = r.length;
    textLeft = format.literal[0] != '\0' ? copyLiteralItems(r, format, &code)
                                          : copyItems(r, format, text, &consumed, &code);
    format.slotWidth = static_cast<int16_t>(r.length - before);
    if (code != kStanOk) return code;
  }
  // A line that gives no character adds nothing; on line 1 the record stays empty.
  if (!consumed) {
    r.length = lineStart;
    r.record[lineStart] = '\0';
  }
  return kStanOk;
}

void leaveOutItemLines(RecordReader &r, int firstLine) {
  const StanRuntimeState &state = tables(r);
  if (r.stan->itemDelimiter == 0) return;
  for (int line = firstLine; hasLine(state, line); ++line) {
    for (int i = 0; i < kLineFormatsMax && state.lineFormats[line][i] != 0; ++i) {
      leaveOut(r.stan->formats[state.lineFormats[line][i]]);
    }
  }
}

int32_t layOutLine(RecordReader &r, int line, const char *text, size_t lineLength) {
  const StanRuntimeState &state = tables(r);
  if (r.stan->itemDelimiter != 0) return layOutItems(r, line, text);
  if (hasLine(state, line) && state.lineLength[line] > 0) return layOutColumns(r, line, text, lineLength);
  return layOutWhole(r, line, text, lineLength);
}

namespace {

void addToLine(StanRuntimeState &state, int line, int format, int16_t width) {
  int16_t *list = state.lineFormats[line];
  int count = 0;
  while (count < kLineFormatsMax && list[count] != 0) ++count;
  if (count == kLineFormatsMax) return;
  list[count] = static_cast<int16_t>(format);
  state.lineLength[line] = static_cast<int16_t>(state.lineLength[line] + width);
}

void allFormatsOnLineOne(StanHandle *stan) {
  for (int i = 1; i <= stan->formatCount && i < kFormatSlots; ++i) {
    addToLine(stan->runtime, 1, i, stan->formats[i].compiledSlotWidth);
  }
}

bool onSingleLine(const Format &format, int line) {
  return format.lineFrom == line && format.lineTo == line;
}

void placeFormatsByLine(StanHandle *stan) {
  StanRuntimeState &state = stan->runtime;
  int running = stan->formats[1].lineFrom;
  int i = 1;
  while (i <= stan->formatCount && i < kFormatSlots) {
    const Format &format = stan->formats[i];
    if (onSingleLine(format, running) && format.compiledSlotWidth != 0 && running < state.layoutLines) {
      addToLine(state, running, i, format.compiledSlotWidth);
      for (++i; i <= stan->formatCount && i < kFormatSlots; ++i) {
        const Format &next = stan->formats[i];
        bool continues = next.lineFrom == 0 && stan->formats[i - 1].next == i;
        if (!onSingleLine(next, running) && !continues) break;
        addToLine(state, running, i, next.compiledSlotWidth);
      }
      ++running;
      continue;
    }
    if (format.lineFrom != 0) {
      int last = format.lineTo != 0 ? format.lineTo : format.lineFrom;
      for (int line = format.lineFrom; line <= last && line < state.layoutLines; ++line) {
        state.coveringFormat[line] = static_cast<int16_t>(i);
      }
      running = last + 1;
    }
    ++i;
  }
}

void releaseTables(StanRuntimeState &state) {
  cbFree(state.lineLength);
  cbFree(state.lineFormats);
  cbFree(state.coveringFormat);
  state.lineLength = nullptr;
  state.lineFormats = nullptr;
  state.coveringFormat = nullptr;
  state.layoutLines = 0;
}

// Tables for lines 0 to the last line that LINESINREC or a format names.
bool allocateTables(StanHandle *stan) {
  StanRuntimeState &state = stan->runtime;
  releaseTables(state);
  int lines = stan->linesInRecord > 2 ? stan->linesInRecord : 2;
  for (int i = 1; i <= stan->formatCount && i < kFormatSlots; ++i) {
    if (stan->formats[i].lineTo > lines) lines = stan->formats[i].lineTo;
  }
  size_t count = static_cast<size_t>(lines) + 1;
  state.lineLength = allocZeroed<int16_t>(count);
  state.lineFormats = allocZeroed<int16_t[kLineFormatsMax + 1]>(count);
  state.coveringFormat = allocZeroed<int16_t>(count);
  if (state.lineLength == nullptr || state.lineFormats == nullptr || state.coveringFormat == nullptr) {
    releaseTables(state);
    return false;
  }
  state.layoutLines = static_cast<int16_t>(count);
  return true;
}

}  // namespace

int32_t setNewFormats(StanHandle *stan) {
  if (!allocateTables(stan)) {
    msgPrint("VORNCB_Malloc failure in VORN_asSetNewFormats\n");
    return kStanBadHandle;
  }
  stan->runtime.previousLineFormats = 0;
  if (stan->formatCount < 1) return kStanOk;
  const Format &first = stan->formats[1];
  if (stan->linesInRecord == 1 && stan->lineDelimiter == 0 && first.compiledSlotWidth != 0) {
    allFormatsOnLineOne(stan);
  } else if (first.lineFrom == 0 && stan->lineDelimiter == 0 && stan->itemDelimiter != 0) {
    allFormatsOnLineOne(stan);
  } else {
    placeFormatsByLine(stan);
  }
  return kStanOk;
}

}  // namespace vorn
