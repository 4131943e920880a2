// Index sequences as the pipelines open them: a catalogue file, read
// once and handed to the library as host text, and the sequences it names.
// Relative paths in the catalogue are taken from the catalogue's folder.
// A fault of an index file is reported once, naming the file: the cause
// the system gives for a file that cannot be opened or written, else one
// line for a run of the library's messages about a damaged file.
#ifndef VORN_PIPELINE_INDEX_INDEX_FILES_H
#define VORN_PIPELINE_INDEX_INDEX_FILES_H

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pipeline/host/session.h"
#include "pipeline/index/key_query.h"
#include "vorn/index.h"

namespace vorn::pipeline {

// The settings of every open of a sequence (VORN_dbOpen): page buffers,
// pages of a new file and of each extension; the page buffers the file's
// pool then grows to (VORN_dbSetBufferPages: 128 MiB at most, taken as
// pages are read); and the insert cache of an update open.
constexpr int16_t kIndexBufferPages = 32000;
constexpr int16_t kIndexInitialPages = 64;
constexpr int16_t kIndexExtensionPages = 64;
constexpr int32_t kIndexPoolPages = 131072;
constexpr int32_t kIndexInsertCacheItems = 200000;

// What to do about a damaged index file that vorn index build made.
constexpr const char *kRebuildAdvice = "delete it and build its sequences again (vorn index build)";

class Catalogue {
 public:
  // An INDEX line: the sequence's number in its file and its name.
  struct Sequence {
    long number;  // -1 when the line has none
    std::string name;
  };
  // An index file: its FILE line and the sequences of its INDEX lines.
  struct IndexFile {
    std::string written;   // the path as the FILE line has it
    std::string location;  // the path from the current folder
    std::vector<Sequence> sequences;
    size_t line;           // the FILE line's place among the lines
  };

  // repairAdvice tells a user what to do about a damaged index file
  // ("delete it and run vorn link again").
  Catalogue(const std::string &path, std::string repairAdvice);

  const std::string &path() const { return path_; }
  const std::string &folder() const { return folder_; }
  const std::string &repairAdvice() const { return repairAdvice_; }
  // The names of its sequences (INDEX lines), in order.
  const std::vector<std::string> &sequenceNames() const { return names_; }
  const std::vector<IndexFile> &files() const { return files_; }
  // The file of the sequence name (without regard to case); null for none.
  const IndexFile *fileOf(const std::string &name) const;
  // Hands the library the path written (from the catalogue's folder) in
  // place of the file's own. Only before the first sequence is opened.
  void openFileAs(const IndexFile &file, const std::string &written);
  // The absolute path that the library opens for file.
  std::string openedPath(const IndexFile &file) const;
  // The text blocks for VORN_dbOpen.
  const char *const *blocks() const { return blocks_; }

 private:
  // written (a FILE line's path) as an absolute path.
  std::string absolutePath(const std::string &written) const;
  void readLines(const std::string &path, bool included);
  void readLine(const std::string &line);
  void makeText();

  std::string path_;
  std::string folder_;
  std::string repairAdvice_;
  std::vector<std::string> lines_;
  std::vector<std::string> names_;
  std::vector<IndexFile> files_;
  bool ended_ = false;
  std::string text_;
  const char *blocks_[2];
};

class IndexSequence {
 public:
  enum Access { kReadOnly = 0, kReadWrite = 1 };

  // keyType and keyLength (letters) matter when the sequence is created.
  IndexSequence(const Catalogue &catalogue, const std::string &name, Access access, char keyType = 'R',
                char keyLength = 'S');
  // Closes the sequence if close() has not; its faults are not reported.
  ~IndexSequence();
  IndexSequence(const IndexSequence &) = delete;
  IndexSequence &operator=(const IndexSequence &) = delete;

  // Empties the sequence: removes it from its file and creates it again
  // (unless opening it has just created it).
  void recreate();
  // Inserts pointer under key, through the insert cache.
  void insert(const std::string &key, uint32_t pointer);
  // Removes pointer from key, and the key with its last pointer (a key
  // left without any would still count among a fuzzy term's stored keys);
  // false when the key does not hold it.
  bool remove(const std::string &key, uint32_t pointer);
  // Writes the insert cache into the file's pages, which stay unflushed.
  void flushCache();
  // Writes the insert cache and every changed page to the file: the
  // changes of every sequence of the file since its last flush, whose
  // insert caches are written first, commit together.
  void flush();
  // Writes what is left and closes the sequence, reporting a failed write.
  void close();
  // After a change failed half-way: the sequence is closed without a
  // flush, so that nothing of the change is written and the file's journal
  // takes back what was, at the next update open. Every open sequence of
  // the file must be abandoned (the library refuses to flush it after one).
  void abandon();
  // The record pointers that query gives, ascending, at most limit of them.
  // Fuzzy terms take the stored keys that score at least threshold (0: the
  // library's default). Names in the query bind to the open sequences.
  std::vector<uint32_t> query(const std::string &query, float threshold, size_t limit) const;
  // The same for a query of keys, run on this sequence's handle.
  std::vector<uint32_t> query(const KeyQuery &query, float threshold, size_t limit) const;
  // The stored keys that a fuzzy term of key takes (those that score at
  // least threshold, the best first), with key itself where it is stored.
  std::vector<std::string> fuzzyExpansion(const std::string &key, float threshold) const;
  // The first page of the bucket chain that key hashes to, whose stored
  // keys its fuzzy term scores (0 while the sequence has no bucket for it).
  uint32_t keyBucket(const std::string &key) const;
  VORN_Index *handle() const { return handle_; }
  const std::string &name() const { return name_; }

 private:
  void open();
  // The pointers of the program the handle holds; query names it in messages.
  std::vector<uint32_t> pointers(const std::string &query, size_t limit) const;
  [[noreturn]] void failOpen(int32_t code, const HeldMessages &held) const;
  // Fails the run with the cause of a failed write of the library's streams.
  void checkStreams() const;
  // Fails when the library reported a fault of the file while held.
  void checkFile(const HeldMessages &held) const;
  void check(int32_t code, const char *operation) const;
  // Whether the file holds the sequence, as far as its directory tells.
  bool isInFile() const;
  std::string fileName() const;

  const Catalogue &catalogue_;
  const Catalogue::IndexFile *file_;
  std::string name_;
  Access access_;
  char keyType_;
  char keyLength_;
  VORN_Index *handle_ = nullptr;
  bool created_ = false;  // the last open made the sequence
};

// The text of an index code.
std::string indexCodeText(int32_t code);

// The numbers of the sequences that the index file at path holds, from the
// root table of its directory page; none when it is no index file. A file
// that cannot be read is a fault.
std::optional<std::set<long>> sequencesInFile(const std::string &path);

// Makes sure the folders of the catalogue's index files exist.
void makeIndexFolders(const Catalogue &catalogue);

}  // namespace vorn::pipeline

#endif
