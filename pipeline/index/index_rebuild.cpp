// Building index files under temporary names and putting them in place.
#include "pipeline/index/index_rebuild.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// Prepares a temporary file for each index file that holds a sequence to be built, and puts it in
// the old file's place at commit(). The constructor redirects the catalogue to the temporary
// paths, so it must run before any sequence is opened, and commit() belongs after the sequences
// are closed. A file with other sequences to keep is copied first, and its status at that time is
// kept so that commit() can tell whether it changed meanwhile.
constexpr size_t kCopyBlock = 65536;
constexpr size_t kLongestFilePath = 255;  // of a catalogue's FILE line

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

bool isRebuilt(const std::string &name, const std::vector<std::string> &sequences) {
  for (const std::string &sequence : sequences)
    if (upperCase(sequence) == upperCase(name)) return true;
  return false;
}

// Whether the file holds sequences that the run does not build: named in
// the catalogue, or present in the file without a name there.
bool holdsOthers(const Catalogue::IndexFile &file, const std::vector<std::string> &sequences) {
  std::set<long> rebuilt;
  bool namesOthers = false;
  for (const Catalogue::Sequence &sequence : file.sequences) {
    if (isRebuilt(sequence.name, sequences))
      rebuilt.insert(sequence.number);
    else
      namesOthers = true;
  }
  // Without an old file there is nothing to keep, even if the catalogue names other sequences.
  if (!exists(file.location)) return false;
  // A journal may hold what an interrupted update needs to be taken back, so the file is copied
  // along with it whatever its directory says.
  if (exists(journalOf(file.location))) return true;
  std::optional<std::set<long>> present = sequencesInFile(file.location);
  if (!present) return namesOthers;
  // If the file holds 1 and 4 and the run builds only 1, then 4 must be kept and the file copied.
  for (long number : *present)
    if (rebuilt.count(number) == 0) return true;
  return false;
}

// Copies from to to; gives the status of from as it was copied.
struct stat copyFile(const std::string &from, const std::string &to) {
  FILE *source = std::fopen(from.c_str(), "rb");
  if (source == nullptr) failInput(from + ": cannot open: " + std::strerror(errno));
  struct stat status = {};
  // Taken from the open file before the first read, so that a change made during the copying also
  // shows up in commit().
  fstat(fileno(source), &status);
  FILE *target = std::fopen(to.c_str(), "wb");
  if (target == nullptr) {
    // Saved because fclose may change errno.
    int error = errno;
    std::fclose(source);
    failInput(from + ": cannot write its copy " + to + ": " + std::strerror(error));
  }
  char block[kCopyBlock];
  size_t read;
  bool written = true;
  while (written && (read = std::fread(block, 1, sizeof block, source)) > 0)
    written = std::fwrite(block, 1, read, target) == read;
  bool readFailed = std::ferror(source) != 0;
  int error = errno;
  std::fclose(source);
  // fclose stands first so that the target is closed even after a failed write; it also writes out
  // buffered data, so its own failure counts.
  written = std::fclose(target) == 0 && written;
  if (readFailed) failInput(from + ": cannot read: " + std::strerror(error));
  if (!written) failInput(from + ": cannot write its copy " + to + ": " + std::strerror(errno));
  return status;
}

// Device and inode tell a file that was replaced, size and time one that was changed in place.
bool sameFile(const struct stat &was, const struct stat &is) {
  return was.st_dev == is.st_dev && was.st_ino == is.st_ino && was.st_size == is.st_size &&
         was.st_mtim.tv_sec == is.st_mtim.tv_sec && was.st_mtim.tv_nsec == is.st_mtim.tv_nsec;
}

}  // namespace

IndexRebuild::IndexRebuild(Catalogue &catalogue, const std::vector<std::string> &sequences) {
  for (const Catalogue::IndexFile &file : catalogue.files()) {
    bool touched = false;
    for (const Catalogue::Sequence &sequence : file.sequences) touched = touched || isRebuilt(sequence.name, sequences);
    if (!touched) continue;
    files_.push_back(RebuiltFile{&file, nullptr});
    // start() adds nothing to files_, so the reference to its last element stays valid throughout.
    start(catalogue, files_.back(), sequences);
  }
}

void IndexRebuild::start(Catalogue &catalogue, RebuiltFile &rebuilt, const std::vector<std::string> &sequences) {
  const Catalogue::IndexFile &file = *rebuilt.file;
  std::string fault = whyNotReplaceable(file.location);
  if (!fault.empty()) failInput(file.location + ": cannot replace it: " + fault);
  rebuilt.replacement = std::make_unique<ReplacementFile>(file.location);
  const std::string &suffix = rebuilt.replacement->suffix();
  // The suffix uses up part of the limit: one of 10 characters leaves 245 for the path.
  if (file.written.size() + suffix.size() > kLongestFilePath)
    failInput(catalogue.path() + ": FILE " + file.written + ": the path is too long to build under a temporary name " +
              "(at most " + std::to_string(kLongestFilePath - suffix.size()) + " characters)");
  const std::string &temporary = rebuilt.replacement->temporaryPath();
  if (holdsOthers(file, sequences)) {
    rebuilt.original = copyFile(file.location, temporary);
    if (exists(journalOf(file.location))) copyFile(journalOf(file.location), journalOf(temporary));
    rebuilt.copied = true;
  }
  // Done for a fresh build too: with nothing copied, the library makes a new file at the temporary
  // path.
  catalogue.openFileAs(file, file.written + suffix);
}

void IndexRebuild::commit() {
  for (RebuiltFile &rebuilt : files_) {
    const std::string &location = rebuilt.file->location;
    struct stat now;
    // Only a copy can miss another process's changes, so a file built from nothing is not
    // compared. An old file that has vanished counts as changed.
    if (rebuilt.copied && (stat(location.c_str(), &now) != 0 || !sameFile(rebuilt.original, now)))
      failInput(location + ": another process changed the index file while this run built its copy; run again");
    // A journal of the old file would be played over the new one.
    if (unlink(journalOf(location).c_str()) != 0 && errno != ENOENT)
      failInput(journalOf(location) + ": cannot remove: " + std::strerror(errno));
    // Files are replaced one by one, so a failure at a later file leaves the earlier ones already
    // in place.
    rebuilt.replacement->commit();
  }
}

}  // namespace vorn::pipeline
