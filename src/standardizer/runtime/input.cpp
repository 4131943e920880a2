// getInput: reading the lines of one record from the input file or from
// the caller's text, by record type and delimiters, normalizing them and
// handing them to the layout.
#include "standardizer/runtime/input.h"

#include <cstdint>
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

int32_t lineTooLong() {
  msgPrint("Error: too many chars in input line\n");
  return kStanTooLong;
}

bool isRecordDelimiter(const StanHandle *stan, int c) {
  return stan->recordDelimiter != 0 && c == static_cast<unsigned char>(stan->recordDelimiter);
}

// The next line of the caller's text, up to LF, CR or its end, with a LF
// of its own; the line breaks after it are passed over.  A line too long
// for the line buffer is passed over whole and gives code 8.
int32_t nextTextLine(RecordReader &r, char *line) {
  const char *start = r.raw + r.inputCursor;
  if (*start == '\0') return kStanEofFgets;
  size_t length = 0;
  while (start[length] != '\0' && start[length] != '\n' && start[length] != '\r') ++length;
  size_t next = length;
  while (start[next] == '\n' || start[next] == '\r') ++next;
  r.inputCursor += next;
  if (length > kLineSize - 2) {
    line[0] = '\0';
    return lineTooLong();
  }
  std::memcpy(line, start, length);
  line[length] = '\n';
  line[length + 1] = '\0';
  return kStanOk;
}

// The next line of the record text, its LF included.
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

// The next character of the input file or of the caller's text; -1 at
// the end.
int nextInputChar(RecordReader &r) {
  if (!r.stan->interactive) return cbFgetc(r.stan->inFile);
  if (r.raw[r.inputCursor] == '\0') return -1;
  return static_cast<unsigned char>(r.raw[r.inputCursor++]);
}

// Reads and drops the input up to and with the character end, or to the
// end of input: the rest of a line or record that did not fit, so that
// the next read starts after it.  Notes a record delimiter met on the way
// as the end of the record.  True when more than CR was dropped.
bool dropUpTo(RecordReader &r, int end) {
  bool text = false;
  for (int c; (c = nextInputChar(r)) >= 0;) {
    if (isRecordDelimiter(r.stan, c)) r.stopped = true;
    if (c == end) break;
    if (c != '\r') text = true;
  }
  return text;
}

// Characters up to and with the record delimiter, or up to the end.
int32_t readDelimitedRecord(RecordReader &r, char *line) {
  StanHandle *stan = r.stan;
  size_t length = 0;
  for (int c; (c = nextInputChar(r)) >= 0;) {
    line[length++] = static_cast<char>(c);
    if (isRecordDelimiter(stan, c)) break;
    if (length >= kMaxDelimitedRecord) {
      line[length] = '\0';
      msgPrint("Error: record exceeded max_size: %s\n", line);
      dropUpTo(r, static_cast<unsigned char>(stan->recordDelimiter));
      return kStanTooLong;
    }
  }
  if (length == 0) return kStanEofFgetc;
  blankCarriageReturns(line, length);
  return kStanOk;
}

// Fgets of one physical line into line (kLineSize bytes).  A line longer
// than that is read to its end and gives code 8, its first part in line.
int32_t readFileLine(RecordReader &r, char *line) {
  // Fgets puts its terminating zero in the last byte only when it fills the buffer.
  line[kLineSize - 1] = '\n';
  if (cbFgets(line, static_cast<int32_t>(kLineSize), r.stan->inFile) == nullptr) return kStanEofFgets;
  bool filled = line[kLineSize - 1] == '\0' && line[kLineSize - 2] != '\n';
  if (filled && dropUpTo(r, '\n')) return lineTooLong();
  return kStanOk;
}

// One line of the record; code 8 when it was too long, the input then
// standing after it.
int32_t readLine(RecordReader &r, char *line) {
  StanHandle *stan = r.stan;
  if (isBinary(stan)) {
    ++stan->runtime.recordsRead;
    return stan->recordDelimiter != 0 ? readDelimitedRecord(r, line) : readFixedRecord(r, line);
  }
  if (stan->interactive) return nextTextLine(r, line);
  if (stan->lineDelimiter != 0) {
    return nextBufferLine(stan->recordText, &r.delimitedCursor, line) ? kStanOk : kStanEofFgets;
  }
  return readFileLine(r, line);
}

bool expandsTabs(const StanHandle *stan) {
  return stan->itemDelimiter != '\t' && !isBinary(stan);
}

constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Whether all eight characters of word are printable ASCII (blank to '~')
// and none is the record delimiter: they are copied as they stand.
bool isPlainWord(uint64_t word, uint64_t delimiters) {
  uint64_t belowBlank = (word - kEveryByte * ' ') & ~word;
  uint64_t aboveTilde = (word + kEveryByte * (127 - '~')) | word;
  uint64_t delimiter = word ^ delimiters;
  uint64_t isDelimiter = delimiters != 0 ? (delimiter - kEveryByte) & ~delimiter : 0;
  return ((belowBlank | aboveTilde | isDelimiter) & kHighBits) == 0;
}

// Copies line (kLineSize bytes) into out (kWorkBufferSize) as normalizing
// asks: up to the record delimiter, and with CLEANUPINPUT tabs expanded and
// control and high characters blanked.  Runs of plain characters are copied
// eight at a time.
NormalizedLine normalizeLine(const StanHandle *stan, const char *line, char *out) {
  bool cleanup = stan->cleanupInput != 0;
  bool expandTabs = cleanup && expandsTabs(stan);
  char delimiter = stan->recordDelimiter;
  uint64_t delimiters = kEveryByte * static_cast<unsigned char>(delimiter);
  NormalizedLine result = {0, kWorkBufferSize, false};
  size_t length = 0;
  const char *p = line;
  for (;;) {
    uint64_t word;
    while (p + sizeof word <= line + kLineSize && length + sizeof word < kWorkBufferSize - 1 &&
           (std::memcpy(&word, p, sizeof word), isPlainWord(word, delimiters))) {
      std::memcpy(out + length, &word, sizeof word);
      p += sizeof word;
      length += sizeof word;
    }
    if (*p == '\0' || length >= kWorkBufferSize - 1) break;
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= ' ' && c < 127 && *p != delimiter) {
      out[length++] = *p++;
      continue;
    }
    if (delimiter != 0 && *p == delimiter) {
      result.delimiterMet = true;
      break;
    }
    if (expandTabs && c == '\t') {
      do {
        out[length++] = ' ';
      } while (length % kTabStop != 0 && length < kWorkBufferSize - 1);
      ++p;
      continue;
    }
    if ((c == '\n' || c == '\r') && result.lineLength > length) result.lineLength = length;
    bool control = (c < 32 || c == 127) && c != '\n' && c != '\r' && c != '\t';
    out[length++] = cleanup && (control || c >= 128) ? ' ' : *p;
    ++p;
  }
  out[length] = '\0';
  if (result.lineLength > length) result.lineLength = length;
  result.length = length;
  return result;
}

// Reads line n of the record and normalizes it into the handle's
// normalizedLine: 0, code 8 for a line too long (read and counted all the same),
// or the code of the end of input.
int32_t readRecordLine(RecordReader &r, int n, char *line, NormalizedLine *normalized) {
  StanHandle *stan = r.stan;
  int32_t code = readLine(r, line);
  if (code != kStanOk && code != kStanTooLong) return code;
  if (n == 1 && countsAtFirstLine(stan)) ++stan->runtime.recordsRead;
  if (!stan->interactive) appendRaw(r, line);
  *normalized = normalizeLine(stan, line, stan->normalizedLine);
  if (normalized->delimiterMet) r.stopped = true;
  return code;
}

bool isEndOfInput(int32_t code) { return code != kStanOk && code != kStanTooLong; }

// Appends a normalized line to the joined text of an item record, its
// line breaks as blanks and its tabs expanded; the new length.
size_t joinItemLine(const StanHandle *stan, const char *text, char *joined, size_t length) {
  for (const char *p = text; *p != '\0' && length < kWorkBufferSize - 1; ++p) {
    if (*p == '\t' && stan->itemDelimiter != '\t') {
      do {
        joined[length++] = ' ';
      } while (length % kTabStop != 0 && length < kWorkBufferSize - 1);
    } else {
      joined[length++] = *p == '\n' || *p == '\r' ? ' ' : *p;
    }
  }
  joined[length] = '\0';
  return length;
}

// Item mode: all lines of the record as one text, laid out by the formats
// of line 1.  A line too long fails the record once all its lines are read.
int32_t readItemRecord(RecordReader &r) {
  StanHandle *stan = r.stan;
  char line[kLineSize];
  char *joined = stan->recordText;
  size_t length = 0;
  joined[0] = '\0';
  int32_t code = kStanOk;
  bool tooLong = false;
  for (int n = 1; n <= stan->linesInRecord && !r.stopped; ++n) {
    NormalizedLine normalized;
    code = readRecordLine(r, n, line, &normalized);
    if (isEndOfInput(code)) break;
    if (code == kStanTooLong) tooLong = true;
    length = joinItemLine(stan, stan->normalizedLine, joined, length);
  }
  if (tooLong) return kStanTooLong;
  if (length == 0) return code;
  int32_t laid = layOutItems(r, 1, joined);
  if (laid != kStanOk) {
    msgPrint("Error: bad ret code from procItems\n");
    return laid;
  }
  return code;
}

// Line-delimiter mode: one physical line holds the whole record; its
// delimiters become line ends in the handle's record text.
int32_t readLineDelimitedRecord(RecordReader &r) {
  StanHandle *stan = r.stan;
  if (stan->interactive) {
    msgPrint("Interactive format for DelimiterLine not implemented\n");
    return kStanNotImplemented;
  }
  char *buffer = stan->recordText;
  int32_t code = readFileLine(r, buffer);
  if (code == kStanEofFgets) {
    buffer[0] = '\0';
    return code;
  }
  ++stan->runtime.recordsRead;
  if (code != kStanOk) return code;
  for (char *p = buffer; *p != '\0'; ++p) {
    if (*p == stan->lineDelimiter) *p = '\n';
  }
  r.delimitedCursor = 0;
  return kStanOk;
}

// The lines of the record, each laid out as it is read.  A line that is
// too long or does not fit fails the record; the record's later lines are
// read all the same, so that the next record starts where it should.
int32_t readRecordLines(RecordReader &r) {
  char line[kLineSize];
  int32_t failure = kStanOk;
  for (int n = 1; n <= r.stan->linesInRecord && !r.stopped; ++n) {
    NormalizedLine normalized;
    int32_t code = readRecordLine(r, n, line, &normalized);
    if (isEndOfInput(code)) {
      leaveOutItemLines(r, n);
      return failure != kStanOk ? failure : code;
    }
    if (code == kStanOk && failure == kStanOk) code = layOutLine(r, n, r.stan->normalizedLine, normalized.lineLength);
    if (code != kStanOk) failure = code;
    if (r.stopped) leaveOutItemLines(r, n + 1);
  }
  return failure;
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
    stan->formats[i].outPosition = stan->formats[i].compiledOutPosition;
    stan->formats[i].slotWidth = stan->formats[i].compiledSlotWidth;
  }
  if (stan->itemMode) return readItemRecord(r);
  if (stan->lineDelimiter != 0) {
    int32_t code = readLineDelimitedRecord(r);
    if (code != kStanOk) return code;
  }
  return readRecordLines(r);
}

}  // namespace vorn
