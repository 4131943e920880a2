// STANDARDIZE: a new process with its name, its companion file names, its
// field specifications (Format entries) and its input layout; and the
// merging and placing of all Format entries once the file is read.
#include <cstring>

#include "frame/memory.h"
#include "frame/text.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/spec_file.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

bool isUpperLetter(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F) return true;
  return c >= 0xC0 && c <= 0xDE && c != 0xD7;
}

// Trailing digits and signs are passed over: "ADDR2" is judged by its R. A name without a letter
// counts as lower case.
bool lastLetterIsUpper(const char *name) {
  for (size_t i = std::strlen(name); i > 0; --i) {
    unsigned char c = static_cast<unsigned char>(name[i - 1]);
    if (isAlphaChar(c)) return isUpperLetter(c);
  }
  return false;
}

// The reading position in the field specifications of one line.
struct SpecCursor {
  const CommandLine *words;
  int index;
  // Null marks the end of the operands for both methods; peek leaves the position alone, so a
  // caller can look ahead before it decides who reads the word.
  const char *peek() const { return index < words->count ? words->operands[index] : nullptr; }
  const char *take() { return index < words->count ? words->operands[index++] : nullptr; }
};

bool startsWith(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool startsWithDigit(const char *text) {
  return text != nullptr && text[0] >= '0' && text[0] <= '9';
}

// A number of the field specifications, or message 10; missing gives
// message missingMessage.
bool takeNumber(StanHandle *stan, SpecLine *line, SpecCursor *cursor, int missingMessage,
                int32_t *value) {
  // The operand is used up even when it turns out not to be a number.
  const char *operand = cursor->take();
  if (operand == nullptr) {
    specLineError(stan, line, missingMessage);
    return false;
  }
  if (!readDigits(operand, value)) {
    specLineError(stan, line, 10);
    return false;
  }
  return true;
}

// LINE n [- m].
bool parseLineRange(StanHandle *stan, SpecLine *line, SpecCursor *cursor, Format *format) {
  cursor->take();
  int32_t from = 0;
  int32_t to = 0;
  if (!takeNumber(stan, line, cursor, 9, &from)) return false;
  // Zero is refused because lineFrom 0 stands for an entry without a LINE range.
  if (from == 0) {
    specLineError(stan, line, 9);
    return false;
  }
  to = from;
  const char *hyphen = cursor->peek();
  if (hyphen != nullptr && std::strcmp(hyphen, "-") == 0) {
    cursor->take();
    if (!takeNumber(stan, line, cursor, 11, &to)) return false;
    if (to < from) {
      specLineError(stan, line, 11);
      return false;
    }
  }
  // readDigits accepts values up to INT32_MAX, so a large line number is capped: 40000 is stored
  // as 32767.
  format->lineFrom = saturateToInt16(from);
  format->lineTo = saturateToInt16(to);
  return true;
}

// A column field "n m" (n and the width) or "n - m" (the first and the last
// column).  The columns must lie inside a record.
bool parseColumns(StanHandle *stan, SpecLine *line, SpecCursor *cursor, Format *format) {
  int32_t start = 0;
  int32_t second = 0;
  if (!takeNumber(stan, line, cursor, 14, &start)) return false;
  const char *hyphen = cursor->peek();
  bool lastColumnGiven = hyphen != nullptr && std::strcmp(hyphen, "-") == 0;
  if (lastColumnGiven) cursor->take();
  if (!takeNumber(stan, line, cursor, 14, &second)) return false;
  // "5 - 14" gives 14 - 5 + 1 = 10, the same width as "5 10". The sum is done in 64 bits because
  // "0 - 2147483647" would overflow 32 bits before the start is checked.
  int64_t width = lastColumnGiven ? int64_t{second} - start + 1 : second;
  // With a start of 1020 the widest field allowed is 1024 - 1020 + 1 = 5. Passing these tests also
  // guarantees that the casts to 16 bits below lose nothing.
  if (start < 1 || width < 1 || start > kMaxRecordSize || width > kMaxRecordSize - start + 1) {
    specLineError(stan, line, 14);
    return false;
  }
  format->startColumn = static_cast<int16_t>(start);
  // Both widths are equal for now; finishFormats later adds the separator blank to slotWidth
  // alone.
  format->slotWidth = static_cast<int16_t>(width);
  format->fieldWidth = static_cast<int16_t>(width);
  return true;
}

// Expects an operand that begins with a quote, as parseSpecification has checked. A lone quote
// gives message 12, a missing closing quote message 13.
bool parseLiteral(StanHandle *stan, SpecLine *line, const char *operand, Format *format) {
  size_t length = std::strlen(operand);
  if (length == 1) {
    specLineError(stan, line, 12);
    return false;
  }
  if (operand[length - 1] != '"') {
    specLineError(stan, line, 13);
    return false;
  }
  length -= 2;
  // The two quotes are already taken off, so 39 characters is the longest text that still leaves
  // room for the terminator.
  if (length >= static_cast<size_t>(kFormatLiteralSize)) {
    specLineError(stan, line, 98);
    return false;
  }
  std::memcpy(format->literal, operand + 1, length);
  format->literal[length] = '\0';
  format->slotWidth = static_cast<int16_t>(length);
  format->fieldWidth = 1;
  return true;
}

// One field specification into a new entry.
bool parseSpecification(StanHandle *stan, SpecLine *line, SpecCursor *cursor, Format *format) {
  const char *operand = cursor->peek();
  if (startsWith(operand, "LINE")) {
    if (!parseLineRange(stan, line, cursor, format)) return false;
    return !startsWithDigit(cursor->peek()) || parseColumns(stan, line, cursor, format);
  }
  if (startsWith(operand, "NEWLINE")) {
    cursor->take();
    format->literal[0] = '\n';
    format->slotWidth = 1;
    format->fieldWidth = 1;
    return true;
  }
  if (operand[0] == '"') return parseLiteral(stan, line, cursor->take(), format);
  return parseColumns(stan, line, cursor, format);
}

// Fills the entries of process p from operand 2 on and sets its first entry.
void parseFieldSpecifications(StanHandle *stan, SpecLine *line, int p) {
  // Operand 0 is the command and operand 1 the process name, so the field specifications start at
  // 2.
  SpecCursor cursor = {&line->upper, 2};
  // Slot 0 is unused, which lets 0 mean that this process has no entry yet.
  int16_t previous = 0;
  while (cursor.peek() != nullptr) {
    // Counting starts at 1, so nine entries fit for all processes of the file together. The tenth
    // also ends the reading of the file through the line's status.
    if (stan->reading.nextFormat >= kFormatSlots) {
      specLineError(stan, line, 8);
      line->upper.status = kLineStopReading;
      return;
    }
    int16_t entry = stan->reading.nextFormat++;
    // Keeps formatCount one below nextFormat. The entry is counted and linked before it is parsed,
    // so a faulty one remains in the chain while the rest of its line is skipped.
    stan->formatCount = entry;
    if (previous == 0) {
      stan->processFirstFormat[p] = entry;
    } else {
      stan->formats[previous].next = entry;
    }
    previous = entry;
    if (!parseSpecification(stan, line, &cursor, &stan->formats[entry])) return;
  }
}

// Links and output positions are left out, since they differ even between entries written alike.
bool sameSpecification(const Format &a, const Format &b) {
  return a.lineFrom == b.lineFrom && a.lineTo == b.lineTo && a.startColumn == b.startColumn &&
         a.slotWidth == b.slotWidth && a.fieldWidth == b.fieldWidth &&
         std::strcmp(a.literal, b.literal) == 0;
}

// Whether process p's field specifications are those of process p - 1.
bool repeatsPreviousProcess(const StanHandle *stan, int p) {
  int16_t mine = stan->processFirstFormat[p];
  int16_t theirs = stan->processFirstFormat[p - 1];
  // A process without field specifications takes over the layout of the one before it.
  if (mine == 0) return true;
  if (theirs == 0) return false;
  while (mine != 0 && theirs != 0) {
    if (!sameSpecification(stan->formats[mine], stan->formats[theirs])) return false;
    mine = stan->formats[mine].next;
    theirs = stan->formats[theirs].next;
  }
  // Equal only when both chains ended together: two entries against three leave one index nonzero.
  return mine == theirs;
}

// formatCount covers the whole file so far, so the first branch serves processes that come before
// any field specification. Example: process 0 has none and gets layout 0; process 1 with "1 10"
// gets 1; process 2 with the same gets 1 again; process 3 with "1 20" gets 2. If process 0 already
// has specifications, the zeroed counter gives it layout 0.
void setInputLayout(StanHandle *stan, int p) {
  SpecReadState &reading = stan->reading;
  if (stan->formatCount == 0) {
    stan->inputLayout[p] = 0;
    reading.lastLayout = 0;
    reading.layoutCounter = 1;
  } else if (p > 0 && repeatsPreviousProcess(stan, p)) {
    stan->inputLayout[p] = reading.lastLayout;
  } else {
    reading.lastLayout = reading.layoutCounter++;
    stan->inputLayout[p] = reading.lastLayout;
  }
}

// All three names are tried before the result is checked; those that were made stay in the handle,
// where releaseProcess frees them.
bool setProcessFileNames(StanHandle *stan, int p) {
  const char *name = stan->processName[p];
  stan->processClassFile[p] = fileNameWithExtension(name, "CLS");
  stan->processPatternFile[p] = fileNameWithExtension(name, "PAT");
  stan->processDictFile[p] = fileNameWithExtension(name, "DCT");
  return stan->processClassFile[p] != nullptr && stan->processPatternFile[p] != nullptr &&
         stan->processDictFile[p] != nullptr;
}

// A column field that ends its process's chain: such twins are merged.
bool isMergeable(const Format &format) {
  // The start column is 0 for literals, NEWLINE and entries with only a LINE range, so none of
  // these is merged.
  return format.next == 0 && format.startColumn > 0 && format.slotWidth != 0 &&
         format.literal[0] == '\0';
}

// Whether entry is the whole of a process's field specifications.  A
// process's text is the formatted line from its first entry on, so only
// such an entry can be replaced by a twin elsewhere in the line.
bool isWholeProcess(const StanHandle *stan, int16_t entry) {
  // Finds only that a chain begins here; that it also ends here comes from isMergeable, which
  // finishFormats tests first. Entry numbers start at 1 and so cannot match the markers 0 and -1.
  for (int p = 0; p < kMaxProcesses; ++p) {
    if (stan->processFirstFormat[p] == entry) return true;
  }
  return false;
}

// Removes entry `removed`: what pointed at it points at its twin `kept`,
// and every index behind it moves down by one.
void removeFormat(StanHandle *stan, int16_t removed, int16_t kept) {
  // Requires kept to be smaller than removed, or the second test would shift the replaced index
  // too. With removed 3 and kept 1, index 3 becomes 1, 4 becomes 3 and 2 stays; a next of 0 is
  // untouched.
  auto moveIndex = [removed, kept](int16_t &index) {
    if (index == removed) index = kept;
    if (index > removed) --index;
  };
  for (int p = 0; p < kMaxProcesses; ++p) {
    if (stan->processFirstFormat[p] > 0) moveIndex(stan->processFirstFormat[p]);
  }
  // The links are renumbered before the entries move down, while formatCount still includes the
  // last one.
  for (int i = 1; i <= stan->formatCount; ++i) moveIndex(stan->formats[i].next);
  for (int i = removed; i < stan->formatCount; ++i) stan->formats[i] = stan->formats[i + 1];
  // After the shift the last slot still holds a copy of its neighbour, so it is cleared before
  // both counters drop.
  stan->formats[stan->formatCount] = Format{};
  --stan->formatCount;
  --stan->reading.nextFormat;
}

}  // namespace

// Takes digits only, without a sign or blank, and leaves the value alone on failure. Numbers that
// are too large are not an error but become INT32_MAX.
bool readDigits(const char *text, int32_t *value) {
  if (text[0] == '\0') return false;
  int64_t number = 0;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    number = number * 10 + (*p - '0');
    // Capping at each digit keeps the 64-bit number from overflowing however long the text is.
    if (number > INT32_MAX) number = INT32_MAX;
  }
  *value = static_cast<int32_t>(number);
  return true;
}

int16_t saturateToInt16(int32_t value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

// Expects an extension of three capital letters and gives it the case of the name's last letter:
// "addr" and "CLS" make "addr.cls", "ADDR" makes "ADDR.CLS". The caller owns the block, which has
// room for the dot, the extension and the terminator.
char *fileNameWithExtension(const char *name, const char *extension) {
  bool upper = lastLetterIsUpper(name);
  size_t length = std::strlen(name);
  char *fileName = static_cast<char *>(cbMalloc(length + 5));
  if (fileName == nullptr) return nullptr;
  std::memcpy(fileName, name, length);
  fileName[length] = '.';
  for (int i = 0; i < 3; ++i) {
    char c = extension[i];
    fileName[length + 1 + i] = upper ? c : static_cast<char>(c - 'A' + 'a');
  }
  fileName[length + 4] = '\0';
  return fileName;
}

// False is returned for a STANDARDIZE line that comes too late or is one too many, and when memory
// runs out; errors within the line are reported but still return true.
bool commandStandardize(StanHandle *stan, SpecLine *line) {
  if (stan->reading.processOrderSeen) {
    printCompileMessage(30);
    return false;
  }
  if (stan->reading.keyOrderSeen) {
    printCompileMessage(31);
    return false;
  }
  if (stan->processCount == kMaxProcesses) {
    printCompileMessage(32);
    return false;
  }
  if (line->upper.count < 2) {
    specLineError(stan, line, kMsgProcessNameMissing);
    return true;
  }
  int p = stan->processCount;
  // Replaces the -1 of setDefaults, so that processExists finds the process even when it has no
  // field specifications; the parser overwrites it with the first entry.
  stan->processFirstFormat[p] = 0;
  parseFieldSpecifications(stan, line, p);
  // The name is taken as written because its case decides the case of the file extensions.
  copyText(stan->processName[p], kProcessNameSize, line->asWritten.operands[1]);
  ++stan->processCount;
  if (!setProcessFileNames(stan, p)) {
    reportAtSpecLine(stan, 156);
    return false;
  }
  // Has to follow the parsing, since it compares the finished chain with that of the process
  // before.
  setInputLayout(stan, p);
  return true;
}

// Must run once only, after the last STANDARDIZE line: a second run would widen each used slot
// again.
void finishFormats(StanHandle *stan) {
  for (int16_t i = 1; i <= stan->formatCount; ++i) {
    for (int16_t j = static_cast<int16_t>(i + 1); j <= stan->formatCount; ++j) {
      const Format &kept = stan->formats[i];
      const Format &twin = stan->formats[j];
      if (isMergeable(kept) && isMergeable(twin) && isWholeProcess(stan, j) &&
          sameSpecification(kept, twin)) {
        removeFormat(stan, j, i);
        // The entry behind the removed one now sits at j and has to be compared as well.
        --j;
      }
    }
  }
  int16_t position = 1;
  for (int i = 1; i <= stan->formatCount; ++i) {
    Format &format = stan->formats[i];
    // Field widths 10 and 5 become slots of 11 and 6, placed at positions 1 and 12, with the next
    // entry at 18. An entry of width 0 takes no room and shares its position with the one after
    // it.
    if (format.slotWidth != 0) ++format.slotWidth;
    format.outPosition = format.compiledOutPosition = position;
    format.compiledSlotWidth = format.slotWidth;
    position = static_cast<int16_t>(position + format.slotWidth);
  }
}

}  // namespace vorn
