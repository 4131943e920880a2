// Reading pattern files line by line: the header line that tells a
// scrambled file from a plain one, unscrambling, the classes of lines, and
// the error messages that name the line and the file.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/scramble.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// The words that begin an action line, compared over four characters.
const char *const kActionWords[] = {"MOVE", "COPY", "CONC", "PREF", "CONV", "SOUN",
                                    "RSOU", "ASSI", "EXIT", "RETY", "CALL", "RETU"};

bool startsWith(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reads one raw line; false at the end of the file.
bool readRawLine(PatternReader *reader) {
  if (cbFgets(reader->line, kPatternLineSize, reader->stream) == nullptr) return false;
  ++reader->lineNumber;
  return true;
}

}  // namespace

bool openPatternReader(PatternReader *reader, const char *fileName) {
  std::memset(reader, 0, sizeof *reader);
  reader->stream = cbFopen(fileName, "r");
  if (reader->stream == nullptr) return false;
  if (readRawLine(reader)) {
    reader->scrambled = static_cast<unsigned char>(reader->line[0]) == kScrambledMark;
  }
  reader->lineNumber = 0;
  return true;
}

void rewindPatternReader(PatternReader *reader, bool countHeader) {
  cbRewind(reader->stream);
  readRawLine(reader);
  reader->lineNumber = countHeader ? 1 : 0;
}

// A scrambled line never holds a CR or LF of its own, so its line end (LF
// or CR LF) is cut before the rest is unscrambled.
bool readPatternLine(PatternReader *reader) {
  if (!readRawLine(reader)) return false;
  cutLineEnd(reader->line);
  size_t length = std::strlen(reader->line);
  if (reader->scrambled) {
    unscramble(kScrambleShift, reader->line, length);
  } else if (length > 0 && reader->line[length - 1] == '\r') {
    reader->line[length - 1] = '\0';
  }
  return true;
}

void closePatternReader(PatternReader *reader) {
  if (reader->stream != nullptr) cbFclose(reader->stream);
  reader->stream = nullptr;
}

const char *skipBlanks(const char *text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

PatternLineKind classifyPatternLine(const char *line) {
  const char *text = skipBlanks(line);
  if (*text == '\0' || *text == ';') return kLineIgnored;
  if (startsWith(text, "\\POST_START")) return kLinePostStart;
  if (startsWith(text, "\\POST_END")) return kLinePostEnd;
  if (startsWith(text, "\\END_SUB")) return kLineSubEnd;
  if (startsWith(text, "\\SUB")) return kLineSubStart;
  for (const char *word : kActionWords) {
    if (startsWith(text, word)) return kLineAction;
  }
  return kLinePattern;
}

namespace {

void markError(PatternFile *file) {
  file->hasErrors = true;
  file->stan->patternErrors = 1;
}

void printLineAndFile(const PatternFile *file) {
  msgPrint("line number = %ld\n", static_cast<long>(file->reader.lineNumber));
  msgPrint("file %s\n", file->fileName);
}

}  // namespace

void patternErrorWith(PatternFile *file, int message, const char *detail) {
  printCompileMessage(message);
  printFollowUp(detail);
  printLineAndFile(file);
  markError(file);
}

void patternFileFailed(PatternFile *file) {
  markError(file);
  file->endsFile = true;
}

void patternErrorEnd(PatternFile *file) {
  printLineAndFile(file);
  markError(file);
}

void patternWarning(PatternFile *file, int message) {
  printCompileMessage(message);
  printFollowUp(file->reader.line);
  printLineAndFile(file);
}

void patternError(PatternFile *file, int message) {
  patternErrorWith(file, message, file->reader.line);
}

void patternErrorPair(PatternFile *file, int first, int second) {
  printCompileMessage(first);
  patternError(file, second);
}

void valueTestError(PatternFile *file, int message) {
  if (message != kMessagePrinted) {
    printCompileMessage(message);
    printFollowUp(file->reader.line);
  }
  msgPrint("input:   %s\n", file->reader.line);
  printLineAndFile(file);
  markError(file);
}

void patternFileError(PatternFile *file, int message) {
  patternError(file, message);
  file->endsFile = true;
}

}  // namespace vorn
