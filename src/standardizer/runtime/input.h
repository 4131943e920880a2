// Reading one input record (getInput): its lines by record type and input
// mode, normalized and laid out into the formatted record.
#ifndef VORN_STANDARDIZER_RUNTIME_INPUT_H
#define VORN_STANDARDIZER_RUNTIME_INPUT_H

#include <cstddef>
#include <cstdint>

#include "standardizer/compiler/stan_handle.h"
#include "vorn/standardizer.h"

namespace vorn {

constexpr size_t kRecordSize = VORN_AS_RECORD_SIZE;  // the formatted record: 1023 characters
constexpr size_t kRawRecordSize = VORN_AS_RAW_SIZE;
constexpr size_t kLineSize = 1026;       // a physical line: 1025 characters

// The record being read: the formatted record and the raw record as they
// fill, and where interactive input stands in the caller's text.
struct RecordReader {
  StanHandle *stan;
  char *record;  // the formatted record, kRecordSize bytes
  size_t length;
  char *raw;  // the lines as read; interactive: the caller's text
  size_t rawLength;
  size_t inputCursor;      // interactive: next character of the caller's text
  size_t delimitedCursor;  // line-delimiter mode: next character of the record text
  bool stopped;            // no later line of this record is read
};

// Reads the next record into record (kRecordSize bytes, zero on entry) and
// rawRecord.  0, or the standardizer code of the reading; record holds
// what was laid out before a failure.
int32_t getInput(StanHandle *stan, char *record, char *rawRecord);

// Appends text to the formatted record; false (with the message, code 8)
// when it would pass the record's limit.
bool appendToRecord(RecordReader &reader, const char *text, size_t length);

// A line as normalizing left it: its length, the characters before its
// first line break (LF or CR; all of them when it has none), and whether
// the record delimiter ended it.
struct NormalizedLine {
  size_t length;
  size_t lineLength;
  bool delimiterMet;
};

// Lays one normalized line out into the formatted record, lineLength its
// characters before the line break (layout.cpp).
int32_t layOutLine(RecordReader &reader, int line, const char *text, size_t lineLength);
// Lays item-delimited text out by the formats of line (layout.cpp).
int32_t layOutItems(RecordReader &reader, int line, const char *text);
// The item formats of the lines from firstLine on, which the record does
// not reach, take no place: their fields are empty (layout.cpp).
void leaveOutItemLines(RecordReader &reader, int firstLine);

}  // namespace vorn

#endif
