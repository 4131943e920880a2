// Opening, filling and closing index sequences.
#include "pipeline/index/index_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/code_text.h"
#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "pipeline/text/library_text.h"

namespace vorn::pipeline {
namespace {

// Turns a catalogue's lines into a list of index files with their sequences, and opens, fills,
// queries and closes those sequences through the VORN library. A Catalogue keeps the lines
// themselves, so that a FILE line can be redirected and the text block for VORN_dbOpen made again.
// An IndexSequence holds a reference to the catalogue and a pointer into its file list, so the
// catalogue must outlive it and stay in place. After a library call, checkFile turns held messages
// into a failure that names the file, and check then judges the return code. Inserted keys may
// wait in a cache until a flush or close().
constexpr const char *kCreator = "vorn";
constexpr size_t kFileKeywordLength = 5;  // "FILE" and its separator

// Only a space ends the word. Without one, find gives npos and the whole line is the word; a line
// that begins with a space gives an empty word and so matches no keyword.
std::string firstWord(const std::string &line) {
  std::string word = line.substr(0, line.find(' '));
  return upperCase(word);
}

// The directory page, the first page after the header block.
constexpr size_t kPageSize = 1024;
// Compared with the file's first four bytes, read lowest byte first.
constexpr uint32_t kIndexMagic = 0x19AECE41;
constexpr uint8_t kDirectoryPageType = 5;
// This offset and the next count from the start of the directory page, not of the file.
constexpr size_t kPageTypeOffset = 15;
constexpr size_t kRootTableOffset = 28;
// The root table fills the page to its end: 28 + 249 * 4 = 1024, so reading every slot stays
// inside the buffer.
constexpr long kSequenceSlots = 249;

// Each byte is widened to uint32_t before its shift, since a high byte shifted by 24 as a signed
// int could reach the sign bit. The bytes 41 CE AE 19 give 0x19AECE41 on a host of either byte
// order.
uint32_t littleEndian32(const unsigned char *bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// A query of the library's text as messages name it.
std::string queryNamed(const std::string &query) { return "query '" + fromLibraryText(query) + "'"; }

}  // namespace

std::string indexCodeText(int32_t code) { return codeText(VORN_dbQueryCodeEnum, code); }

std::optional<std::set<long>> sequencesInFile(const std::string &path) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) failInput(path + ": cannot open: " + std::strerror(errno));
  unsigned char start[2 * kPageSize];
  // Reading one item of 2048 bytes gives 1 only when both pages are there; a shorter file is then
  // no index file rather than a fault.
  bool whole = std::fread(start, sizeof start, 1, file) == 1;
  std::fclose(file);
  const unsigned char *directory = start + kPageSize;
  // No value means "not an index file", which callers treat differently from an empty set, an
  // index file without sequences.
  if (!whole || littleEndian32(start) != kIndexMagic || directory[kPageTypeOffset] != kDirectoryPageType)
    return std::nullopt;
  std::set<long> numbers;
  // A slot's place is the sequence's number, and zero marks an absent sequence. Number 10 is read
  // at 28 + 40 = 68 of the directory page.
  for (long number = 0; number < kSequenceSlots; ++number)
    if (littleEndian32(directory + kRootTableOffset + 4 * static_cast<size_t>(number)) != 0) numbers.insert(number);
  return numbers;
}

Catalogue::Catalogue(const std::string &path, std::string repairAdvice)
    : path_(path), folder_(folderOf(path)), repairAdvice_(std::move(repairAdvice)) {
  readLines(path, false);
  // The text handed to the library ends with an END line even when the catalogue has none.
  if (!ended_) lines_.push_back("END");
  makeText();
}

// An included file's lines take the place of its INCLUDE line, so that the
// command knows every FILE line; INCLUDE and END mean nothing in it.
void Catalogue::readLines(const std::string &path, bool included) {
  LineReader reader(path);
  std::string line;
  // Lines after the catalogue's own END are not read at all.
  while (!ended_ && reader.next(line)) {
    std::string word = firstWord(line);
    // "INCLUDE " takes 8 characters, so a longer line has something after the keyword. A bare
    // INCLUDE is kept as an ordinary line.
    if (word == "INCLUDE" && !included && line.size() > 8) {
      // The included path is taken from the main catalogue's folder. Passing true limits inclusion
      // to one level, which also rules out a file including itself without end.
      readLines(inFolder(folder_, trim(line.substr(8))), true);
      continue;
    }
    if (included && (word == "INCLUDE" || word == "END")) continue;
    ended_ = word == "END";
    // Must run before the line is added: readLine records lines_.size() as the place this line is
    // about to get.
    readLine(line);
    lines_.push_back(line);
  }
}

void Catalogue::readLine(const std::string &line) {
  std::string word = firstWord(line);
  if (word == "FILE" && line.size() > kFileKeywordLength) {
    std::string written = line.substr(kFileKeywordLength);
    files_.push_back({written, inFolder(folder_, written), {}, lines_.size()});
  }
  if (word == "INDEX") {
    std::istringstream fields(line);
    std::string keyword, number, name;
    fields >> keyword >> number >> name;
    // An INDEX line with fewer than three words names no sequence and is passed over.
    if (name.empty()) return;
    names_.push_back(name);
    char *end = nullptr;
    long value = std::strtol(number.c_str(), &end, 10);
    // The number counts only if strtol used all of it: "12" gives 12, "12a" gives -1. An INDEX
    // line before the first FILE line adds its name but belongs to no file, so fileOf finds none
    // for it.
    if (!files_.empty()) files_.back().sequences.push_back({end != number.c_str() && *end == '\0' ? value : -1, name});
  }
}

// FILE lines name their files by absolute paths, so that what the library
// opens later (an index file's journal at a flush) is found whatever folder
// the host resolves names against at that moment.
void Catalogue::makeText() {
  text_.clear();
  for (const std::string &line : lines_) {
    bool fileLine = firstWord(line) == "FILE" && line.size() > kFileKeywordLength;
    text_ += (fileLine ? line.substr(0, kFileKeywordLength) + absolutePath(line.substr(kFileKeywordLength)) : line) +
             '\n';
  }
  // Assigning to text_ may move its characters, so the block pointer is taken anew after each
  // change. The null entry ends the list.
  blocks_[0] = text_.c_str();
  blocks_[1] = nullptr;
}

// The first match wins when a name occurs twice. The pointer stays valid because files_ no longer
// changes after construction.
const Catalogue::IndexFile *Catalogue::fileOf(const std::string &name) const {
  for (const IndexFile &file : files_)
    for (const Sequence &sequence : file.sequences)
      if (upperCase(sequence.name) == upperCase(name)) return &file;
  return nullptr;
}

// Only the stored line changes. The file's written and location keep the final path, so messages
// and folder checks still speak of that, while the library opens the redirected one.
void Catalogue::openFileAs(const IndexFile &file, const std::string &written) {
  lines_[file.line] = lines_[file.line].substr(0, kFileKeywordLength) + written;
  makeText();
}

std::string Catalogue::absolutePath(const std::string &written) const {
  // Resolves against the current folder at the time of the call, and folds ".." by text alone,
  // without following links.
  return std::filesystem::absolute(inFolder(folder_, written)).lexically_normal().string();
}

// Reads the path from the stored line, not from file.written, so that it follows a redirection by
// openFileAs.
std::string Catalogue::openedPath(const IndexFile &file) const {
  return absolutePath(lines_[file.line].substr(kFileKeywordLength));
}

void makeIndexFolders(const Catalogue &catalogue) {
  for (const Catalogue::IndexFile &file : catalogue.files()) makeFolders(folderOf(file.location));
}

IndexSequence::IndexSequence(const Catalogue &catalogue, const std::string &name, Access access, char keyType,
                             char keyLength)
    : catalogue_(catalogue),
      file_(catalogue.fileOf(name)),
      name_(name),
      access_(access),
      keyType_(keyType),
      keyLength_(keyLength) {
  open();
}

IndexSequence::~IndexSequence() {
  HeldMessages ignored;
  // Does nothing after close() or abandon() has left handle_ null. The return code is dropped
  // because a destructor has no good way to report it.
  if (handle_ != nullptr) VORN_dbClose(&handle_);
}

void IndexSequence::abandon() {
  if (handle_ != nullptr) VORN_dbAbandon(&handle_);
}

std::string IndexSequence::fileName() const {
  return file_ != nullptr ? file_->location : catalogue_.path() + ": index " + name_;
}

void IndexSequence::open() {
  FolderScope folder(catalogue_.folder());
  // Drops a failure left by earlier work, so that failOpen does not blame it for this open.
  takeOpenFailure();
  HeldMessages held;
  int32_t code = 0;
  handle_ = VORN_dbOpen(name_.c_str(), keyType_, keyLength_, &code, kIndexBufferPages, kIndexInitialPages,
                        kIndexExtensionPages, catalogue_.blocks(), kCreator, access_);
  if (handle_ == nullptr) failOpen(code, held);
  created_ = code == VORN_DB_FILE_CREATED || code == VORN_DB_SEQUENCE_CREATED;
  // A read-only open that had to create the file or sequence found nothing built, which is an
  // error for a query rather than an empty answer.
  if (access_ == kReadOnly && created_)
    failInput(fileName() + ": index " + name_ + " has not been built yet (vorn index build)");
  takeOpenFailure();  // a missing file that the open then made
  checkFile(held);
  VORN_dbSetBufferPages(handle_, kIndexPoolPages);  // without memory for them, the buffers stay as opened
  if (access_ == kReadWrite) check(VORN_dbSetInsertCacheSize(handle_, kIndexInsertCacheItems), "setting the insert cache");
}

// Looks for the most telling cause first: the system's error for this very file, then a sequence
// not yet built, a file in use, an interrupted update, damage, and a failed write. Only when none
// applies does the message fall back on the library's code and first message.
void IndexSequence::failOpen(int32_t code, const HeldMessages &held) const {
  OpenFailure failure = takeOpenFailure();
  bool fileFailed = code == VORN_DB_NOT_FOUND || code == VORN_DB_NO_SPACE;
  // The path must match as well, so that an error from some other file opened on the way is not
  // pinned on the index file.
  if (fileFailed && file_ != nullptr && failure.error != 0 && failure.path == catalogue_.openedPath(*file_)) {
    bool unbuilt = failure.error == ENOENT && access_ == kReadOnly;
    failInput(fileName() + ": cannot open: " + std::strerror(failure.error) +
              (unbuilt ? "; index " + name_ + " has not been built yet (vorn index build)" : ""));
  }
  if (code == VORN_DB_NOT_FOUND && access_ == kReadOnly && !isInFile())
    failInput(fileName() + ": index " + name_ + " has not been built yet (vorn index build)");
  if (code == VORN_DB_IN_USE)
    failInput(fileName() + ": another process is updating the index file; try again when it has ended");
  if (code == VORN_DB_NEEDS_RECOVERY)
    failInput(fileName() + ": an update of the index file was interrupted; building one of its sequences again " +
              "(vorn index build) recovers the others");
  if (held.first().find("damaged") != std::string::npos) checkFile(held);
  checkStreams();
  std::string cause = held.count() > 0 ? " (the library says: " + held.first() + ")" : "";
  failCall("index", code, catalogue_.path() + ": index " + name_ + ": " + indexCodeText(code) + cause);
}

// Answers true whenever the directory cannot settle the question, so that failOpen says "not built
// yet" only when the sequence's number is known to be absent.
bool IndexSequence::isInFile() const {
  if (file_ == nullptr) return true;
  std::optional<std::set<long>> present = sequencesInFile(file_->location);
  if (!present) return true;
  for (const Catalogue::Sequence &sequence : file_->sequences)
    if (upperCase(sequence.name) == upperCase(name_)) return present->count(sequence.number) != 0;
  return true;
}

void IndexSequence::checkStreams() const {
  int error = takeStreamError();
  if (error != 0) failInput(fileName() + ": cannot write: " + std::strerror(error));
}

void IndexSequence::checkFile(const HeldMessages &held) const {
  // Goes first, because a failed write, such as on a full disk, would otherwise be reported as a
  // damaged file.
  checkStreams();
  if (held.count() == 0) return;
  // An update open that rolled an interrupted change back says so: the file is sound.
  if (held.count() == 1 && held.first().find("brought back to its last completed flush") != std::string::npos) return;
  OpenFailure failure = takeOpenFailure();
  if (failure.error != 0)
    failInput(failure.path + ": cannot open: " + std::strerror(failure.error) + " (the library says: " + held.first() +
              ")");
  // Only the first message is quoted: with three held, the text ends in "and 2 more messages".
  std::string more = held.count() > 1 ? " and " + std::to_string(held.count() - 1) + " more messages" : "";
  failInput(fileName() + ": the index file is damaged (the library says: " + held.first() + more + "); " +
            catalogue_.repairAdvice());
}

void IndexSequence::check(int32_t code, const char *operation) const {
  if (code != VORN_DB_OK)
    failCall("index", code, fileName() + ": index " + name_ + ": " + operation + ": " + indexCodeText(code));
}

void IndexSequence::recreate() {
  // A sequence just created is already empty, so there is nothing to remove.
  if (created_) return;
  {
    // The inner block ends this holding of messages before open() starts its own.
    HeldMessages held;
    int32_t code = VORN_dbRemove(&handle_);
    checkFile(held);
    check(code, "removing the old sequence");
  }
  // Opens with the same key type and length as before; as the sequence is gone, the open creates
  // it and sets created_ again.
  open();
}

void IndexSequence::insert(const std::string &key, uint32_t pointer) {
  HeldMessages held;
  int32_t code = VORN_dbInsert(handle_, key.c_str(), pointer, 0);
  // The code of a pair stored already also refuses an empty or overlong key, with a message.
  if (code == VORN_DB_DUPLICATE && held.count() > 0)
    failCall("index", code, fileName() + ": index " + name_ + ": the key '" + key + "' is refused: " + held.first());
  // Comes after the test for a refused key, whose message would otherwise be taken for a damaged
  // file.
  checkFile(held);
  // A pair stored already is no fault, so inserting the same key and pointer twice is harmless.
  if (code != VORN_DB_DUPLICATE) check(code, "inserting a key");
}

bool IndexSequence::remove(const std::string &key, uint32_t pointer) {
  HeldMessages held;
  int32_t code = VORN_dbDelete(handle_, key.c_str(), pointer);
  checkFile(held);
  if (code == VORN_DB_KEY_NOT_FOUND || code == VORN_DB_POINTER_NOT_FOUND) return false;
  check(code, "removing a key");
  KeyQuery exact;
  exact.add(handle_, name_, key, false);
  // One remaining pointer is enough to keep the key. With pointers 4 and 9, removing 4 still finds
  // 9 and stops here; removing 9 next finds none and goes on to drop the key.
  if (!query(exact, 0, 1).empty()) return true;
  code = VORN_dbDeleteAll(handle_, key.c_str());
  checkFile(held);
  // The key may have gone with its last pointer, so not finding it is a success here.
  if (code != VORN_DB_KEY_NOT_FOUND) check(code, "removing a key");
  return true;
}

void IndexSequence::flushCache() {
  HeldMessages held;
  int32_t code = VORN_dbFlushInsertCache(handle_);
  checkFile(held);
  check(code, "writing the insert cache");
}

void IndexSequence::flush() {
  HeldMessages held;
  int32_t code = VORN_dbFlush(handle_);
  checkFile(held);
  check(code, "writing the index");
}

void IndexSequence::close() {
  HeldMessages held;
  int32_t code = VORN_dbClose(&handle_);
  checkFile(held);
  check(code, "closing the index");
}

std::vector<uint32_t> IndexSequence::query(const std::string &query, float threshold, size_t limit) const {
  HeldMessages held;
  int16_t parsed = VORN_dbParse(handle_, query.c_str(), threshold, nullptr);
  checkFile(held);
  if (parsed == VORN_DB_PARSE_NO_MEMORY) failInput(queryNamed(query) + ": out of memory");
  if (parsed != 0)
    failInput(queryNamed(query) + ": it does not parse at character " + std::to_string(parsed) +
              " (a syntax error, or NAME = with a name that is not an open sequence)");
  // The parsed program lives in the handle, so the listing must follow before another parse
  // replaces it.
  return pointers(query, limit);
}

std::vector<uint32_t> IndexSequence::query(const KeyQuery &query, float threshold, size_t limit) const {
  HeldMessages held;
  std::vector<VORN_QueryItem> program = query.program();
  // The text form of the query serves only for messages; a nonzero result other than lack of
  // memory is reported as the number of the refused item.
  int16_t made = VORN_dbParseKeys(handle_, program.data(), static_cast<int32_t>(program.size()), threshold, nullptr);
  checkFile(held);
  if (made == VORN_DB_PARSE_NO_MEMORY) failInput(queryNamed(query.text()) + ": out of memory");
  if (made != VORN_DB_OK) failInput(queryNamed(query.text()) + ": the library refuses its item " + std::to_string(made));
  return pointers(query.text(), limit);
}

namespace {

// The candidates of the fuzzy term being parsed; the library's callback
// carries no argument of the caller's.
std::vector<std::string> *expansionTaken = nullptr;

int32_t takeExpansion(int16_t count, char **keys, float *, const char *) {
  // The keys are copied into strings, so the list does not depend on the library's array
  // afterwards.
  for (int16_t c = 0; c < count && expansionTaken != nullptr; ++c)
    if (keys[c] != nullptr) expansionTaken->push_back(keys[c]);
  return 0;
}

}  // namespace

std::vector<std::string> IndexSequence::fuzzyExpansion(const std::string &key, float threshold) const {
  std::vector<std::string> expansion;
  VORN_QueryItem item = {'K', '?', handle_, key.c_str()};
  HeldMessages held;
  expansionTaken = &expansion;
  int16_t made = VORN_dbParseKeys(handle_, &item, 1, threshold, takeExpansion);
  // Cleared before the checks can fail, so that no later callback writes to a local list that is
  // gone. The shared pointer also means that only one expansion may run at a time.
  expansionTaken = nullptr;
  checkFile(held);
  if (made != VORN_DB_OK) failInput(fileName() + ": the fuzzy term " + key + " cannot be expanded (code " +
                                    std::to_string(made) + ")");
  return expansion;
}

uint32_t IndexSequence::keyBucket(const std::string &key) const {
  uint32_t page = 0;
  HeldMessages held;
  int32_t code = VORN_dbKeyBucket(handle_, key.c_str(), &page);
  checkFile(held);
  if (code != VORN_DB_OK) failInput(fileName() + ": the bucket of the key " + key + " cannot be read (code " +
                                    std::to_string(code) + ")");
  return page;
}

std::vector<uint32_t> IndexSequence::pointers(const std::string &query, size_t limit) const {
  HeldMessages held;
  int32_t listed = VORN_dbList(handle_);
  checkFile(held);
  if (listed != VORN_DB_OK) failInput(fileName() + ": " + queryNamed(query) + ": the index could not be read");
  std::vector<uint32_t> pointers;
  while (pointers.size() < limit) {
    int32_t pointer = VORN_dbGetNext(handle_);
    checkFile(held);
    // Tested before the check for zero and negative values, so that the end of the answer is never
    // mistaken for a read fault.
    if (pointer == VORN_DB_QUERY_END) break;
    if (pointer <= 0) failInput(fileName() + ": " + queryNamed(query) + ": the index could not be read");
    pointers.push_back(static_cast<uint32_t>(pointer));
  }
  return pointers;
}

}  // namespace vorn::pipeline
