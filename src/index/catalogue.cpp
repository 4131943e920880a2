// Loading the index catalogue: reading its lines from host text or from a
// file, and the FILE, INDEX, INCLUDE and END lines.
#include "index/catalogue.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "index/return_codes.h"
#include "vorn/index.h"

namespace vorn {

Catalogue catalogue;
char creatorName[kCreatorLength + 1];

namespace {

constexpr int kLineBuffer = kMaxCatalogueLine + 1;
// Passed from processLine to readCatalogue for an END line, and turned into kDbOk there.
constexpr int kEndOfCatalogue = -1;
constexpr size_t kMaxCatalogueCount = 0x7FFF;  // entries and files are counted in 16 bits
constexpr const char *kCatalogueFile = "indxname.xrf";

// Where the lines come from: the host's blocks or a file, and a file named
// by an INCLUDE line while it is being read; with the number of the line
// read last from each, for the messages.
struct CatalogueReader {
  // Moves on through an array of pointers that a null pointer ends.
  const char *const *blocks;  // null: read `file`
  const char *position;       // in the current block
  void *file;
  void *include;
  // A copy, because the path stands in the line buffer, which the next line overwrites.
  char includePath[kMaxFilePath + 1];
  int lineNumber;
  int includeLineNumber;
};

// What reading one line gave.
enum LineRead { kNoMoreLines, kLineRead, kLineTooLong, kTextWithoutEnd };

// An open INCLUDE file comes first, as it is the source being read; refuseLine picks the line
// number by the same test.
const char *sourceName(const CatalogueReader &reader) {
  if (reader.include != nullptr) return reader.includePath;
  return reader.blocks != nullptr ? "the catalogue text" : kCatalogueFile;
}

// Prints why the load fails at the line read last, quoting text when there
// is one; returns 5.
__attribute__((format(printf, 3, 4))) int refuseLine(const CatalogueReader &reader, const char *text,
                                                     const char *format, ...) {
  char reason[kMessageSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  int number = reader.include != nullptr ? reader.includeLineNumber : reader.lineNumber;
  msgPrint("Catalogue error in %s, line %d: %s\n", sourceName(reader), number, reason);
  if (text != nullptr) msgPrint("    %s\n", text);
  return kDbCatalogueErrors;
}

// Copies length characters of text into line, at most a line's worth.
LineRead copyLine(char *line, const char *text, size_t length) {
  // A line that is too long is still copied, cut to the limit, so that the message can quote it.
  bool tooLong = length > static_cast<size_t>(kMaxCatalogueLine);
  if (tooLong) length = kMaxCatalogueLine;
  std::memcpy(line, text, length);
  line[length] = '\0';
  return tooLong ? kLineTooLong : kLineRead;
}

LineRead readStreamLine(void *stream, char *line) {
  // The two extra bytes hold the line end: a line of kMaxCatalogueLine characters fits with its
  // carriage return and line feed, and one character more is still seen and reported as too long.
  char buffer[kLineBuffer + 2];
  if (cbFgets(buffer, sizeof buffer, stream) == nullptr) return kNoMoreLines;
  size_t length = std::strlen(buffer);
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) --length;
  return copyLine(line, buffer, length);
}

// The next line of the host text: a line ends at a line feed, a carriage
// return, both together or the end of its block.  Running out of blocks is
// an error: the text must end with END.
LineRead readTextLine(CatalogueReader *reader, char *line) {
  // Passes used-up and empty blocks. The first block is taken without a step, since position is
  // null until then.
  while (reader->position == nullptr || *reader->position == '\0') {
    if (reader->position != nullptr) ++reader->blocks;
    if (*reader->blocks == nullptr) return kTextWithoutEnd;
    reader->position = *reader->blocks;
  }
  const char *text = reader->position;
  size_t length = std::strcspn(text, "\n\r");
  const char *end = text + length;
  // For "A\r\nB" end moves from the carriage return to the line feed here and then past it to B.
  // At the end of a block it stays on the terminator, which makes the next call go on to the next
  // block. A pair divided between two blocks yields one more, empty line, which processLine
  // ignores.
  if (end[0] == '\r' && end[1] == '\n') ++end;
  if (*end != '\0') ++end;
  reader->position = end;
  return copyLine(line, text, length);
}

LineRead readLine(CatalogueReader *reader, char *line) {
  if (reader->include != nullptr) {
    LineRead read = readStreamLine(reader->include, line);
    if (read != kNoMoreLines) {
      ++reader->includeLineNumber;
      return read;
    }
    // At its end the INCLUDE file is closed and the same call goes on with the host text. The null
    // sends later messages back to the outer source and keeps loadCatalogue from closing the file
    // again.
    cbFclose(reader->include);
    reader->include = nullptr;
  }
  LineRead read = reader->blocks == nullptr ? readStreamLine(reader->file, line) : readTextLine(reader, line);
  // Without a line the number stays, so the message about a missing END names the last line read.
  if (read == kLineRead || read == kLineTooLong) ++reader->lineNumber;
  return read;
}

// What a load builds before it becomes the catalogue.
struct CatalogueBuild {
  PlainArray<CatalogueEntry> entries;
  // Pointers to separately allocated controls: the file of an entry and current stay valid while
  // this array grows.
  PlainArray<FileControl *> files;
  FileControl *current;

  // For a load that failed; after a success the catalogue owns these arrays and this must not be
  // called.
  void release() {
    for (size_t file = 0; file < files.count; ++file) cbFree(files[file]);
    files.release();
    entries.release();
  }
};

bool isKeyword(const char *line, size_t wordLength, const char *keyword) {
  // The length test asks for the whole word: "file" matches FILE, but "FILES" does not.
  return wordLength == std::strlen(keyword) && strNCmpNoCase(line, keyword, static_cast<int>(wordLength)) == 0;
}

// The path after keyword and one separator character; null after the
// message saying why there is none.
const char *pathAfter(const CatalogueReader &reader, const char *line, const char *keyword) {
  size_t keywordLength = std::strlen(keyword);
  // The shortest valid line is the keyword, one separator and one character: "FILE a" has 4 + 2
  // characters. Just one separator is skipped, so further blanks belong to the path.
  if (std::strlen(line) < keywordLength + 2) {
    refuseLine(reader, line, "%s needs a path of 1 to %d characters after one blank", keyword, kMaxFilePath);
    return nullptr;
  }
  const char *path = line + keywordLength + 1;
  size_t pathLength = std::strlen(path);
  if (pathLength > static_cast<size_t>(kMaxFilePath)) {
    refuseLine(reader, line, "the path has %zu characters, more than %d", pathLength, kMaxFilePath);
    return nullptr;
  }
  return path;
}

int addFile(CatalogueBuild *build, const CatalogueReader &reader, const char *line, const char *path) {
  for (size_t file = 0; file < build->files.count; ++file) {
    // Naming a known path again makes its control current once more, so INDEX lines for one file
    // may stand in several groups and still share one set of sequence numbers. The comparison is
    // exact, case included.
    if (std::strcmp(build->files[file]->fileName, path) == 0) {
      build->current = build->files[file];
      return kDbOk;
    }
  }
  if (build->files.count >= kMaxCatalogueCount) {
    return refuseLine(reader, line, "more than %zu FILE lines; split the catalogue", kMaxCatalogueCount);
  }
  FileControl *file = allocZeroed<FileControl>();
  if (file == nullptr || !build->files.push(file)) {
    // When only the push failed, the control is in no list yet and release would not reach it.
    cbFree(file);
    msgPrintShort("No memory for the catalogue, file %s\n", path);
    return kDbBadHandle;
  }
  copyText(file->fileName, sizeof file->fileName, path);
  file->durability = VORN_DB_DURABLE_JOURNAL;
  build->current = file;
  return kDbOk;
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char *skipBlanks(const char *text) {
  while (isBlank(*text)) ++text;
  return text;
}

// Whether entry repeats the name of an earlier entry, or its number within
// its file; the message says which.
bool repeatsAnEntry(const CatalogueBuild &build, const CatalogueReader &reader, const char *line,
                    const CatalogueEntry &entry) {
  // Names must be unique over the whole catalogue, as findCatalogueEntry looks them up without a
  // file. Numbers need to differ only within a file: two files may both have a sequence 0.
  for (size_t known = 0; known < build.entries.count; ++known) {
    const CatalogueEntry &other = build.entries[known];
    if (strCmpNoCase(other.name, entry.name) == 0) {
      refuseLine(reader, line, "the sequence name %s is in the catalogue already", entry.name);
      return true;
    }
    if (other.file == entry.file && other.number == entry.number) {
      refuseLine(reader, line, "the sequence number %d is taken in this FILE already", entry.number);
      return true;
    }
  }
  return false;
}

// INDEX number name
int addSequence(CatalogueBuild *build, const CatalogueReader &reader, const char *line, size_t wordLength) {
  if (build->current == nullptr) return refuseLine(reader, line, "INDEX comes before any FILE line");
  // In "INDEX 12 NAMES" field points at "12 NAMES" and numberEnd at the blank after 12.
  const char *field = skipBlanks(line + wordLength);
  char *numberEnd;
  long number = std::strtol(field, &numberEnd, 10);
  // An unmoved numberEnd means there was no number. The range is tested on the long, before it is
  // narrowed to 16 bits; a number too large for a long comes back as the largest long and is
  // refused too.
  if (numberEnd == field || number < 0 || number >= kMaxSequences) {
    return refuseLine(reader, line, "INDEX needs a sequence number from 0 to %d", kMaxSequences - 1);
  }
  const char *name = skipBlanks(numberEnd);
  // The name ends at the first blank, and whatever follows it on the line is ignored.
  size_t nameLength = 0;
  while (name[nameLength] != '\0' && !isBlank(name[nameLength])) ++nameLength;
  if (nameLength == 0) return refuseLine(reader, line, "INDEX needs a sequence name after its number");
  if (nameLength > static_cast<size_t>(kMaxSequenceName)) {
    return refuseLine(reader, line, "the sequence name has %zu characters, more than %d", nameLength,
                      kMaxSequenceName);
  }
  // The zeros end the name, which is copied without its terminator, and leave the entry without a
  // handle and not open.
  CatalogueEntry entry = {};
  std::memcpy(entry.name, name, nameLength);
  entry.number = static_cast<int16_t>(number);
  entry.file = build->current;
  if (repeatsAnEntry(*build, reader, line, entry)) return kDbCatalogueErrors;
  if (build->entries.count >= kMaxCatalogueCount) {
    return refuseLine(reader, line, "more than %zu INDEX lines; split the catalogue", kMaxCatalogueCount);
  }
  if (build->entries.push(entry)) return kDbOk;
  msgPrintShort("No memory for the catalogue, index %s\n", entry.name);
  return kDbBadHandle;
}

int includeFile(CatalogueReader *reader, const char *line) {
  const char *path = pathAfter(*reader, line, "INCLUDE");
  if (path == nullptr) return kDbCatalogueErrors;
  reader->include = cbFopen(path, "rt");
  // With include still null, the message names the host text and the line that holds the INCLUDE.
  if (reader->include == nullptr) {
    refuseLine(*reader, line, "the INCLUDE file %s cannot be opened", path);
    return kDbNoCatalogue;
  }
  copyText(reader->includePath, sizeof reader->includePath, path);
  reader->includeLineNumber = 0;
  return kDbOk;
}

int processLine(CatalogueBuild *build, CatalogueReader *reader, const char *line) {
  size_t wordLength = std::strcspn(line, " \t");
  if (isKeyword(line, wordLength, "FILE")) {
    const char *path = pathAfter(*reader, line, "FILE");
    return path == nullptr ? kDbCatalogueErrors : addFile(build, *reader, line, path);
  }
  if (isKeyword(line, wordLength, "INDEX")) return addSequence(build, *reader, line, wordLength);
  // END and INCLUDE count only in the host text itself. INCLUDE files therefore cannot nest, and
  // one include handle is enough. In a file these words are passed over, like blank lines and
  // lines with an unknown first word.
  bool hostText = reader->blocks != nullptr && reader->include == nullptr;
  if (hostText && isKeyword(line, wordLength, "END")) return kEndOfCatalogue;
  if (hostText && isKeyword(line, wordLength, "INCLUDE")) return includeFile(reader, line);
  return kDbOk;
}

int readCatalogue(CatalogueBuild *build, CatalogueReader *reader) {
  char line[kLineBuffer];
  for (;;) {
    LineRead read = readLine(reader, line);
    // Only a catalogue file ends this way and needs no END; host text that runs out gives
    // kTextWithoutEnd.
    if (read == kNoMoreLines) return kDbOk;
    if (read == kTextWithoutEnd) return refuseLine(*reader, nullptr, "the text ends here without an END line");
    if (read == kLineTooLong) {
      return refuseLine(*reader, line, "the line is longer than %d characters", kMaxCatalogueLine);
    }
    int code = processLine(build, reader, line);
    if (code == kEndOfCatalogue) return kDbOk;
    if (code != kDbOk) return code;
  }
}

}  // namespace

int loadCatalogue(const char *const *text) {
  CatalogueReader reader = {};
  // Null text, no blocks or an empty first block all select the catalogue file, even if further
  // blocks follow the empty one.
  if (text != nullptr && text[0] != nullptr && text[0][0] != '\0') {
    reader.blocks = text;
  } else {
    reader.file = cbFopen(kCatalogueFile, "rt");
    if (reader.file == nullptr) {
      msgPrintShort("Catalogue file %s not found\n", kCatalogueFile);
      return kDbNoCatalogue;
    }
  }
  // Everything is built apart, so a failed load leaves the catalogue as it was.
  CatalogueBuild build = {};
  int code = readCatalogue(&build, &reader);
  // Still open when the load stopped at a line inside the INCLUDE file.
  if (reader.include != nullptr) cbFclose(reader.include);
  if (reader.file != nullptr) cbFclose(reader.file);
  if (code != kDbOk) {
    build.release();
    return code;
  }
  // The arrays and controls now belong to the catalogue, and unloadCatalogue frees them. The old
  // pointers are overwritten without being freed, so a loaded catalogue has to be unloaded first.
  catalogue.entries = build.entries.items;
  // The narrowing loses nothing, as addSequence and addFile stop at kMaxCatalogueCount.
  catalogue.entryCount = static_cast<int16_t>(build.entries.count);
  catalogue.files = build.files.items;
  catalogue.fileCount = static_cast<int16_t>(build.files.count);
  catalogue.loaded = true;
  return kDbOk;
}

void unloadCatalogue() {
  // The controls go before the array that points to them.
  for (int file = 0; file < catalogue.fileCount; ++file) cbFree(catalogue.files[file]);
  cbFree(catalogue.files);
  cbFree(catalogue.entries);
  catalogue = Catalogue{};
}

// Case is ignored as in repeatsAnEntry, so at most one entry can match. The result points into the
// catalogue and is valid until it is unloaded.
CatalogueEntry *findCatalogueEntry(const char *name) {
  for (int entry = 0; entry < catalogue.entryCount; ++entry)
    if (strCmpNoCase(catalogue.entries[entry].name, name) == 0) return &catalogue.entries[entry];
  return nullptr;
}

// The pointer is only compared, never followed, so a handle already closed may be asked about.
// Null is ruled out because it would match an entry that has no handle.
bool isOpenHandle(const Index *index) {
  for (int entry = 0; entry < catalogue.entryCount; ++entry)
    if (catalogue.entries[entry].handle == index && index != nullptr) return true;
  return false;
}

bool anySequenceOpen() {
  for (int entry = 0; entry < catalogue.entryCount; ++entry)
    if (catalogue.entries[entry].open) return true;
  return false;
}

}  // namespace vorn
