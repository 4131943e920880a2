// getInput: reading the lines of one record from the input file or from
// the caller's text, by record type and delimiters, normalizing them and
// handing them to the layout.
#include "standardizer/runtime/input.h"

#include <cstring>

#include "frame/callbacks.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "standardizer/runtime/codes.h"

namespace vorn {
namespace {

constexpr int kTabStop = 8;
constexpr size_t kMaxDelimitedRecord = 1023;

bool isBinary(const StanHandle *stan) { return stan->recordType == 'B'; }

// Whether a record counts once at its first line: BINARY counts every line
// as it is read, a line delimiter the physical line.
bool countsAtFirstLine(const StanHandle *stan) {
  return !isBinary(stan) && stan->lineDelimiter == 0;
}

void appendRaw(RecordReader &r, const char *text) {
  size_t length = std::strlen(text);
  if (r.rawLength + length >= kRawRecordSize) {
    msgPrint("raw record cut to %d characters\n", static_cast<int>(kRawRecordSize - 1));
    length = kRawRecordSize - 1 - r.rawLength;
  }
  std::memcpy(r.raw + r.rawLength, text, length);
  r.rawLength += length;
  r.raw[r.rawLength] = '\0';
}

// The next line of text from *cursor, up to LF, CR or its end, with a LF
// of its own; the line breaks after it are passed over.
bool nextTextLine(const char *text, size_t *cursor, char *line) {
  const char *start = text + *cursor;
  if (*start == '\0') return false;
  size_t length = 0;
  while (start[length] != '\0' && start[length] != '\n' && start[length] != '\r' &&
         length < kLineSize - 2) {
    ++length;
  }
  std::memcpy(line, start, length);
  line[length] = '\n';
  line[length + 1] = '\0';
  size_t next = length;
  while (start[next] == '\n' || start[next] == '\r') ++next;
  *cursor += next;
  return true;
}

// The next line of the fourth work buffer, its LF included.
bool nextBufferLine(const char *text, size_t *cursor, char *line) {
  const char *start = text + *cursor;
  if (*start == '\0') return false;
  size_t length = 0;
  while (start[length] != '\0' && length < kLineSize - 1) {
    if (start[length++] == '\n') break;
  }
  std::memcpy(line, start, length);
  line[length] = '\0';
  *cursor += length;
  return true;
}

void blankCarriageReturns(char *line, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (line[i] == '\r' || line[i] == '\0') line[i] = ' ';
  }
  line[length] = '\0';
}

int32_t readFixedRecord(RecordReader &r, char *line) {
  StanHandle *stan = r.stan;
  size_t size = stan->recordSize > 0 ? static_cast<size_t>(stan->recordSize) : 0;
  if (size > kLineSize - 1) size = kLineSize - 1;
  size_t length;
  if (stan->interactive) {
    const char *start = r.raw + r.inputCursor;
    length = std::strlen(start);
    if (length == 0) return kStanEofFread;
    if (length > size) length = size;
    std::memcpy(line, start, length);
    r.inputCursor += length;
  } else {
    length = cbFread(line, 1, size, stan->inFile);
    if (length < size) return kStanEofFread;
  }
  blankCarriageReturns(line, length);
  return kStanOk;
}

// Characters up to and with the record delimiter, or up to the end.
int32_t readDelimitedRecord(RecordReader &r, char *line) {
  StanHandle *stan = r.stan;
  size_t length = 0;
  for (;;) {
    int c;
    if (stan->interactive) {
      c = r.raw[r.inputCursor] != '\0' ? static_cast<unsigned char>(r.raw[r.inputCursor++]) : -1;
    } else {
      c = cbFgetc(stan->inFile);
    }
    if (c < 0) break;
    line[length++] = static_cast<char>(c);
    if (c == static_cast<unsigned char>(stan->recordDelimiter)) break;
    if (length >= kMaxDelimitedRecord) {
      line[length] = '\0';
      msgPrint("Error: record exceeded max_size: %s\n", line);
      return kStanTooLong;
    }
  }
  if (length == 0) return kStanEofFgetc;
  blankCarriageReturns(line, length);
  return kStanOk;
}

int32_t readLine(RecordReader &r, char *line) {
  StanHandle *stan = r.stan;
  if (isBinary(stan)) {
    ++stan->runtime.recordsRead;
    return stan->recordDelimiter != 0 ? readDelimitedRecord(r, line) : readFixedRecord(r, line);
  }
  bool read;
  if (stan->interactive) {
    read = nextTextLine(r.raw, &r.inputCursor, line);
  } else if (stan->lineDelimiter != 0) {
    read = nextBufferLine(stan->curLn, &r.delimitedCursor, line);
  } else {
    read = cbFgets(line, static_cast<int32_t>(kLineSize), stan->inFile) != nullptr;
  }
  return read ? kStanOk : kStanEofFgets;
}

bool expandsTabs(const StanHandle *stan) {
  return stan->itemDelimiter != '\t' && !isBinary(stan);
}

// Copies line into out (kWorkBufferSize) as normalizing asks: up to the
// record delimiter, and with CLEANUPINPUT tabs expanded and control and
// high characters blanked.  True when the record delimiter was met.
bool normalizeLine(const StanHandle *stan, const char *line, char *out) {
  bool cleanup = stan->cleanupInput != 0;
  size_t length = 0;
  bool delimiterMet = false;
  for (const char *p = line; *p != '\0' && length < kWorkBufferSize - 1; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (stan->recordDelimiter != 0 && *p == stan->recordDelimiter) {
      delimiterMet = true;
      break;
    }
    if (cleanup && c == '\t' && expandsTabs(stan)) {
      do {
        out[length++] = ' ';
      } while (length % kTabStop != 0 && length < kWorkBufferSize - 1);
      continue;
    }
    bool control = (c < 32 || c == 127) && c != '\n' && c != '\r' && c != '\t';
    out[length++] = cleanup && (control || c >= 128) ? ' ' : *p;
  }
  out[length] = '\0';
  return delimiterMet;
}

// Item mode: all lines of the record as one text, line breaks as blanks
// and tabs expanded, laid out by the formats of line 1.
int32_t readItemRecord(RecordReader &r) {
  StanHandle *stan = r.stan;
  char line[kLineSize];
  char *joined = stan->curLn;
  size_t length = 0;
  joined[0] = '\0';
  int32_t code = kStanOk;
  for (int n = 1; n <= stan->linesInRecord; ++n) {
    code = readLine(r, line);
    if (code != kStanOk) break;
    if (n == 1 && countsAtFirstLine(stan)) ++stan->runtime.recordsRead;
    if (!stan->interactive) appendRaw(r, line);
    char *normalized = stan->dlmLnRc;
    bool ended = normalizeLine(stan, line, normalized);
    for (const char *p = normalized; *p != '\0' && length < kWorkBufferSize - 1; ++p) {
      if (*p == '\t' && stan->itemDelimiter != '\t') {
        do {
          joined[length++] = ' ';
        } while (length % kTabStop != 0 && length < kWorkBufferSize - 1);
      } else {
        joined[length++] = *p == '\n' || *p == '\r' ? ' ' : *p;
      }
    }
    joined[length] = '\0';
    if (ended) break;
  }
  if (length == 0) return code;
  int32_t laid = layOutItems(r, 1, joined);
  if (laid != kStanOk) {
    msgPrint("Error: bad ret code from procItems\n");
    return laid;
  }
  return code;
}

// Line-delimiter mode: one physical line holds the whole record; its
// delimiters become line ends in the fourth work buffer.
int32_t readLineDelimitedRecord(RecordReader &r) {
  StanHandle *stan = r.stan;
  if (stan->interactive) {
    msgPrint("Interactive format for DelimiterLine not implemented\n");
    return kStanNotImplemented;
  }
  char *buffer = stan->curLn;
  if (cbFgets(buffer, static_cast<int32_t>(kLineSize), stan->inFile) == nullptr) {
    buffer[0] = '\0';
    return kStanEofFgets;
  }
  ++stan->runtime.recordsRead;
  for (char *p = buffer; *p != '\0'; ++p) {
    if (*p == stan->lineDelimiter) *p = '\n';
  }
  r.delimitedCursor = 0;
  return kStanOk;
}

int32_t readRecordLines(RecordReader &r) {
  StanHandle *stan = r.stan;
  char line[kLineSize];
  for (int n = 1; n <= stan->linesInRecord && !r.stopped; ++n) {
    int32_t code = readLine(r, line);
    if (code != kStanOk) {
      leaveOutItemLines(r, n);
      return code;
    }
    if (n == 1 && countsAtFirstLine(stan)) ++stan->runtime.recordsRead;
    if (!stan->interactive) appendRaw(r, line);
    r.stopped = normalizeLine(stan, line, stan->dlmLnRc);
    code = layOutLine(r, n, stan->dlmLnRc);
    if (code != kStanOk) return code;
    if (r.stopped) leaveOutItemLines(r, n + 1);
  }
  return kStanOk;
}

}  // namespace

bool appendToRecord(RecordReader &r, const char *text, size_t length) {
  if (r.length + length > kRecordSize - 1) {
    msgPrint("Error: too many chars in input record set\n");
    return false;
  }
  std::memcpy(r.record + r.length, text, length);
  r.length += length;
  r.record[r.length] = '\0';
  return true;
}

int32_t getInput(StanHandle *stan, char *record, char *rawRecord) {
  if (stan->testCount != 0 && stan->runtime.recordsRead == stan->testCount) return kStanTestReached;
  if (!stan->interactive && stan->inFile == nullptr) return kStanInputOpen;
  RecordReader r;
  std::memset(&r, 0, sizeof r);
  r.stan = stan;
  r.record = record;
  r.raw = rawRecord;
  if (!stan->interactive) rawRecord[0] = '\0';
  for (int i = 1; i <= stan->formatCount && i < kFormatSlots; ++i) {
    stan->formats[i].outPosition = stan->formats[i].outPosition2;
    stan->formats[i].slotWidth = stan->formats[i].slotWidth2;
  }
  if (stan->itemMode) return readItemRecord(r);
  if (stan->lineDelimiter != 0) {
    int32_t code = readLineDelimitedRecord(r);
    if (code != kStanOk) return code;
  }
  return readRecordLines(r);
}

}  // namespace vorn
