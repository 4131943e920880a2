// Loading the index catalogue: reading its lines from host text or from a
// file, and the FILE, INDEX, INCLUDE and END lines.
#include "index/catalogue.h"

#include <cstdlib>
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/text.h"
#include "index/return_codes.h"
#include "vorn/index.h"

namespace vorn {

Catalogue catalogue;
char creatorName[kCreatorLength + 1];

namespace {

constexpr int kLineBuffer = kMaxCatalogueLine + 1;
constexpr int kEndOfCatalogue = -1;
constexpr size_t kMaxCatalogueCount = 0x7FFF;  // entries and files are counted in 16 bits

// Where the lines come from: the host's blocks or a file, and a file named
// by an INCLUDE line while it is being read.
struct CatalogueReader {
  const char *const *blocks;  // null: read `file`
  const char *position;       // in the current block
  void *file;
  void *include;
};

// The next line of a stream: 1, 0 at its end, or 5 for a line too long.
int readStreamLine(void *stream, char *line) {
  char buffer[kLineBuffer + 2];
  if (cbFgets(buffer, sizeof buffer, stream) == nullptr) return 0;
  size_t length = std::strlen(buffer);
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) --length;
  if (length > static_cast<size_t>(kMaxCatalogueLine)) return kDbCatalogueErrors;
  std::memcpy(line, buffer, length);
  line[length] = '\0';
  return 1;
}

// The next line of the host text: a line ends at a line feed, a carriage
// return or the end of its block.  Running out of blocks is an error: the
// text must end with END.
int readTextLine(CatalogueReader *reader, char *line) {
  while (reader->position == nullptr || *reader->position == '\0') {
    if (reader->position != nullptr) ++reader->blocks;
    if (*reader->blocks == nullptr) return kDbCatalogueErrors;
    reader->position = *reader->blocks;
  }
  size_t length = std::strcspn(reader->position, "\n\r");
  if (length > static_cast<size_t>(kMaxCatalogueLine)) return kDbCatalogueErrors;
  std::memcpy(line, reader->position, length);
  line[length] = '\0';
  reader->position += length;
  if (*reader->position != '\0') ++reader->position;
  return 1;
}

int readLine(CatalogueReader *reader, char *line) {
  if (reader->include != nullptr) {
    int code = readStreamLine(reader->include, line);
    if (code != 0) return code;
    cbFclose(reader->include);
    reader->include = nullptr;
  }
  if (reader->blocks == nullptr) return readStreamLine(reader->file, line);
  return readTextLine(reader, line);
}

// What a load builds before it becomes the catalogue.
struct CatalogueBuild {
  PlainArray<CatalogueEntry> entries;
  PlainArray<FileControl *> files;
  FileControl *current;

  void release() {
    for (size_t file = 0; file < files.count; ++file) cbFree(files[file]);
    files.release();
    entries.release();
  }
};

bool isKeyword(const char *line, size_t wordLength, const char *keyword) {
  return wordLength == std::strlen(keyword) && strNCmpNoCase(line, keyword, static_cast<int>(wordLength)) == 0;
}

// The path after a keyword and one separator character, or null.
const char *pathAfter(const char *line, size_t keywordLength) {
  if (std::strlen(line) < keywordLength + 2) return nullptr;
  const char *path = line + keywordLength + 1;
  return std::strlen(path) <= static_cast<size_t>(kMaxFilePath) ? path : nullptr;
}

int addFile(CatalogueBuild *build, const char *path) {
  for (size_t file = 0; file < build->files.count; ++file) {
    if (std::strcmp(build->files[file]->fileName, path) == 0) {
      build->current = build->files[file];
      return kDbOk;
    }
  }
  if (build->files.count >= kMaxCatalogueCount) return kDbCatalogueErrors;
  FileControl *file = allocZeroed<FileControl>();
  if (file == nullptr) return kDbBadHandle;
  if (!build->files.push(file)) {
    cbFree(file);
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

// INDEX number name
int addSequence(CatalogueBuild *build, const char *line, size_t wordLength) {
  const char *field = skipBlanks(line + wordLength);
  char *numberEnd;
  long number = std::strtol(field, &numberEnd, 10);
  if (numberEnd == field || number < 0 || number >= kMaxSequences || build->current == nullptr)
    return kDbCatalogueErrors;
  const char *name = skipBlanks(numberEnd);
  size_t nameLength = 0;
  while (name[nameLength] != '\0' && !isBlank(name[nameLength])) ++nameLength;
  if (nameLength == 0 || nameLength > static_cast<size_t>(kMaxSequenceName)) return kDbCatalogueErrors;
  CatalogueEntry entry = {};
  std::memcpy(entry.name, name, nameLength);
  entry.number = static_cast<int16_t>(number);
  entry.file = build->current;
  for (size_t known = 0; known < build->entries.count; ++known) {
    const CatalogueEntry &other = build->entries[known];
    if (strCmpNoCase(other.name, entry.name) == 0 || (other.file == entry.file && other.number == entry.number))
      return kDbCatalogueErrors;
  }
  if (build->entries.count >= kMaxCatalogueCount) return kDbCatalogueErrors;
  return build->entries.push(entry) ? kDbOk : kDbBadHandle;
}

int processLine(CatalogueBuild *build, CatalogueReader *reader, const char *line) {
  size_t wordLength = std::strcspn(line, " \t");
  if (isKeyword(line, wordLength, "FILE")) {
    const char *path = pathAfter(line, wordLength);
    return path == nullptr ? kDbCatalogueErrors : addFile(build, path);
  }
  if (isKeyword(line, wordLength, "INDEX")) return addSequence(build, line, wordLength);
  bool hostText = reader->blocks != nullptr && reader->include == nullptr;
  if (hostText && isKeyword(line, wordLength, "END")) return kEndOfCatalogue;
  if (hostText && isKeyword(line, wordLength, "INCLUDE")) {
    const char *path = pathAfter(line, wordLength);
    if (path == nullptr) return kDbCatalogueErrors;
    reader->include = cbFopen(path, "rt");
    return reader->include == nullptr ? kDbNoCatalogue : kDbOk;
  }
  return kDbOk;
}

int readCatalogue(CatalogueBuild *build, CatalogueReader *reader) {
  char line[kLineBuffer];
  for (;;) {
    int code = readLine(reader, line);
    if (code == 0) return kDbOk;
    if (code != 1) return code;
    code = processLine(build, reader, line);
    if (code == kEndOfCatalogue) return kDbOk;
    if (code != kDbOk) return code;
  }
}

}  // namespace

int loadCatalogue(const char *const *text) {
  CatalogueReader reader = {};
  if (text != nullptr && text[0] != nullptr && text[0][0] != '\0') {
    reader.blocks = text;
  } else {
    reader.file = cbFopen("indxname.xrf", "rt");
    if (reader.file == nullptr) return kDbNoCatalogue;
  }
  CatalogueBuild build = {};
  int code = readCatalogue(&build, &reader);
  if (reader.include != nullptr) cbFclose(reader.include);
  if (reader.file != nullptr) cbFclose(reader.file);
  if (code != kDbOk) {
    build.release();
    return code;
  }
  catalogue.entries = build.entries.items;
  catalogue.entryCount = static_cast<int16_t>(build.entries.count);
  catalogue.files = build.files.items;
  catalogue.fileCount = static_cast<int16_t>(build.files.count);
  catalogue.loaded = true;
  return kDbOk;
}

void unloadCatalogue() {
  for (int file = 0; file < catalogue.fileCount; ++file) cbFree(catalogue.files[file]);
  cbFree(catalogue.files);
  cbFree(catalogue.entries);
  catalogue = Catalogue{};
}

CatalogueEntry *findCatalogueEntry(const char *name) {
  for (int entry = 0; entry < catalogue.entryCount; ++entry)
    if (strCmpNoCase(catalogue.entries[entry].name, name) == 0) return &catalogue.entries[entry];
  return nullptr;
}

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
