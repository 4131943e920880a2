// Opening, filling and closing index sequences.
#include "index_files.h"

#include <sstream>

#include "pipeline/files/paths.h"
#include "pipeline/host/error.h"
#include "pipeline/host/code_text.h"
#include "pipeline/host/session.h"
#include "pipeline/keys/key_definition.h"
#include "pipeline/files/text_files.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

// A Catalogue reads its file once and keeps the text in memory in the form the library takes; each
// IndexSequence opens one named sequence from that text and closes it when destroyed. Sequences
// hold a reference to their catalogue, so it must outlive them. Library codes pass through
// check(), which turns a failure into an error naming the catalogue, the sequence and the
// operation. A build goes recreate, insert, flush, while a query parses, lists and then fetches on
// the same handle.
constexpr int16_t kBufferPages = 256;
constexpr int16_t kInitialPages = 64;
constexpr int16_t kExtensionPages = 64;
constexpr int32_t kInsertCacheItems = 20000;
constexpr const char *kCreator = "vorn";

// Without a space the whole line is the word, since find then gives npos. "index 1 NAME" gives
// "INDEX".
std::string firstWord(const std::string &line) {
  std::string word = line.substr(0, line.find(' '));
  return upperCase(word);
}

}  // namespace

std::string indexCodeText(int32_t code) { return codeText(VORN_dbQueryCodeEnum, code); }

Catalogue::Catalogue(const std::string &path) : path_(path), folder_(folderOf(path)) {
  LineReader reader(path);
  std::string line;
  bool ended = false;
  while (reader.next(line)) {
    std::string word = firstWord(line);
    if (word == "END") ended = true;
    // "FILE " is five characters, so the name starts at 5 and a line with nothing after it is
    // skipped: "FILE a.idx" gives "a.idx".
    if (word == "FILE" && line.size() > 5) files_.push_back(line.substr(5));
    if (word == "INDEX") {
      std::istringstream fields(line);
      std::string keyword, number, name;
      fields >> keyword >> number >> name;
      // The name is the third field; an INDEX line with fewer fields adds no name but still stays
      // in the text.
      if (!name.empty()) names_.push_back(name);
    }
    text_ += line + '\n';
  }
  if (!ended) text_ += "END\n";
  // Taken only when text_ is complete, since appending could move its characters. The pointer
  // holds while text_ is unchanged.
  blocks_[0] = text_.c_str();
  blocks_[1] = nullptr;
}

void makeIndexFolders(const Catalogue &catalogue) {
  for (const std::string &file : catalogue.files()) makeFolders(folderOf(inFolder(catalogue.folder(), file)));
}

IndexSequence::IndexSequence(const Catalogue &catalogue, const std::string &name, Access access, char keyType,
                             char keyLength)
    : catalogue_(catalogue), name_(name), access_(access), keyType_(keyType), keyLength_(keyLength) {
  open();
}

IndexSequence::~IndexSequence() {
  if (handle_ != nullptr) VORN_dbClose(&handle_);
}

void IndexSequence::open() {
  // The folder is in force only while the sequence is opened, for the relative paths in the
  // catalogue.
  FolderScope folder(catalogue_.folder());
  int32_t code = 0;
  handle_ = VORN_dbOpen(name_.c_str(), keyType_, keyLength_, &code, kBufferPages, kInitialPages, kExtensionPages,
                        catalogue_.blocks(), kCreator, access_);
  if (handle_ == nullptr) {
    bool unbuilt = code == 3 && access_ == kReadOnly;
    failInput(catalogue_.path() + ": index " + name_ + ": " + indexCodeText(code) +
              (unbuilt ? "; or it has not been built yet (vorn index build)" : ""));
  }
  // Remembered for recreate(), which has nothing to empty in a sequence that this open has just
  // made.
  created_ = code == 1 || code == 2;
  if (access_ == kReadWrite) check(VORN_dbSetInsertCacheSize(handle_, kInsertCacheItems), "setting the insert cache");
}

void IndexSequence::check(int32_t code, const char *operation) const {
  if (code != 0) failInput(catalogue_.path() + ": index " + name_ + ": " + operation + ": " + indexCodeText(code));
}

void IndexSequence::recreate() {
  if (created_) return;
  // Passes the handle's address, and open() then sets a new handle with the same key type and
  // length.
  check(VORN_dbRemove(&handle_), "removing the old sequence");
  open();
}

void IndexSequence::insert(const std::string &key, uint32_t pointer) {
  int32_t code = VORN_dbInsert(handle_, key.c_str(), pointer, 0);
  // Code 12 is let through as no failure; every other code but 0 ends the run.
  if (code != 12) check(code, "inserting a key");
}

void IndexSequence::flush() { check(VORN_dbFlush(handle_), "writing the index"); }

std::vector<uint32_t> IndexSequence::query(const std::string &query, float threshold, size_t limit) const {
  int16_t parsed = VORN_dbParse(handle_, query.c_str(), threshold, nullptr);
  if (parsed == -2) failInput("query '" + query + "': out of memory");
  // Any result but 0 and -2 is reported as the character position where parsing stopped.
  if (parsed != 0)
    failInput("query '" + query + "': it does not parse at character " + std::to_string(parsed) +
              " (a syntax error, or NAME = with a name that is not an open sequence)");
  if (VORN_dbList(handle_) != 0) failInput("query '" + query + "': the index could not be read");
  std::vector<uint32_t> pointers;
  int32_t pointer;
  // The limit is tested first, so nothing is fetched beyond it and a limit of 0 gives an empty
  // list; a pointer of 0 or below ends the list.
  while (pointers.size() < limit && (pointer = VORN_dbGetNext(handle_)) > 0)
    pointers.push_back(static_cast<uint32_t>(pointer));
  return pointers;
}

}  // namespace vorn::cli
