// Index sequences as the vorn command opens them: a catalogue file, read
// once and handed to the library as host text, and the sequences it names.
// Relative paths in the catalogue are taken from the catalogue's folder.
#ifndef VORN_TOOLS_INDEX_FILES_H
#define VORN_TOOLS_INDEX_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/index.h"

namespace vorn::cli {

class Catalogue {
 public:
  explicit Catalogue(const std::string &path);

  const std::string &path() const { return path_; }
  const std::string &folder() const { return folder_; }
  // The names of its sequences (INDEX lines), in order.
  const std::vector<std::string> &sequenceNames() const { return names_; }
  // The index files (FILE lines), as written.
  const std::vector<std::string> &files() const { return files_; }
  // The text blocks for VORN_dbOpen.
  const char *const *blocks() const { return blocks_; }

 private:
  std::string path_;
  std::string folder_;
  std::string text_;
  std::vector<std::string> names_;
  std::vector<std::string> files_;
  const char *blocks_[2];
};

class IndexSequence {
 public:
  enum Access { kReadOnly = 0, kReadWrite = 1 };

  // keyType and keyLength (letters) matter when the sequence is created.
  IndexSequence(const Catalogue &catalogue, const std::string &name, Access access, char keyType = 'R',
                char keyLength = 'S');
  ~IndexSequence();
  IndexSequence(const IndexSequence &) = delete;
  IndexSequence &operator=(const IndexSequence &) = delete;

  // Empties the sequence: removes it from its file and creates it again
  // (unless opening it has just created it).
  void recreate();
  // Inserts pointer under key, through the insert cache.
  void insert(const std::string &key, uint32_t pointer);
  // Writes the insert cache and every changed page to the file.
  void flush();
  // The record pointers that query gives, ascending, at most limit of them.
  // Fuzzy terms take the stored keys that score at least threshold (0: the
  // library's default). Names in the query bind to the open sequences.
  std::vector<uint32_t> query(const std::string &query, float threshold, size_t limit) const;
  VORN_Index *handle() const { return handle_; }
  const std::string &name() const { return name_; }

 private:
  void open();
  void check(int32_t code, const char *operation) const;

  const Catalogue &catalogue_;
  std::string name_;
  Access access_;
  char keyType_;
  char keyLength_;
  VORN_Index *handle_ = nullptr;
  bool created_ = false;  // the last open made the sequence
};

// The text of an index code.
std::string indexCodeText(int32_t code);

// Makes sure the folders of the catalogue's index files exist.
void makeIndexFolders(const Catalogue &catalogue);

}  // namespace vorn::cli

#endif
