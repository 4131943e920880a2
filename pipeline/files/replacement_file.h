// A file written under a temporary name beside the file it replaces and
// renamed over it only when the run succeeds, so that a failed or
// interrupted run leaves the previous file as it was. The temporary name is
// the final one with ".tmp-PID-TAG" added (TAG a random number, so that
// processes of one id in different containers do not meet); a run that ends on SIGINT, SIGTERM,
// SIGHUP or SIGPIPE removes its temporary files first, and a temporary
// file of a process that no longer runs (one killed with SIGKILL) is
// removed when a later run makes a file of the same name.
#ifndef VORN_PIPELINE_FILES_REPLACEMENT_FILE_H
#define VORN_PIPELINE_FILES_REPLACEMENT_FILE_H

#include <string>

namespace vorn::pipeline {

class ReplacementFile {
 public:
  explicit ReplacementFile(std::string finalPath);
  // Removes the temporary file (and its journal) unless committed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile &) = delete;
  ReplacementFile &operator=(const ReplacementFile &) = delete;

  const std::string &finalPath() const { return finalPath_; }
  const std::string &temporaryPath() const { return temporaryPath_; }
  // What the temporary name adds to the final one.
  const std::string &suffix() const { return suffix_; }
  // Writes the temporary file to the disk and renames it over the final
  // name, which takes the permissions of the file it replaces.
  void commit();

 private:
  std::string finalPath_;
  std::string suffix_;
  std::string temporaryPath_;
  bool committed_ = false;
};

// The journal that the library keeps beside the index file path.
std::string journalOf(const std::string &path);

// Why path names no file that a replacement may take the place of (a
// device, a pipe, a folder, or a path that cannot be looked at); empty for
// a regular file or nothing yet.
std::string whyNotReplaceable(const std::string &path);

}  // namespace vorn::pipeline

#endif
