// Temporary files renamed over their final names, and their removal when a
// run fails, is interrupted or was killed.
#include "pipeline/files/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "pipeline/files/paths.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

constexpr const char *kTemporaryMark = ".tmp-";
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The temporary files of this run that exist. The signal handler reads the
// list; it changes only while those signals are blocked.
std::vector<std::string> &temporaryFiles() {
  static std::vector<std::string> files;
  return files;
}

void removeTemporaryFiles(int signal) {
  for (const std::string &path : temporaryFiles()) unlink(path.c_str());
  // The handler is reset: the signal, delivered again on return, ends the
  // program as it would have without the handler.
  raise(signal);
}

void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action = {};
  action.sa_handler = removeTemporaryFiles;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kCleanedSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kCleanedSignals) {
    // A signal the program was started to ignore stays ignored.
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

// Runs change with the cleaned signals blocked.
template <class Change>
void withSignalsBlocked(Change change) {
  sigset_t blocked, saved;
  sigemptyset(&blocked);
  for (int signal : kCleanedSignals) sigaddset(&blocked, signal);
  sigprocmask(SIG_BLOCK, &blocked, &saved);
  change(temporaryFiles());
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void registerTemporary(const std::string &path) {
  installHandlers();
  withSignalsBlocked([&](std::vector<std::string> &files) { files.push_back(path); });
}

void forgetTemporary(const std::string &path) {
  withSignalsBlocked([&](std::vector<std::string> &files) {
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
  });
}

std::string baseName(const std::string &path) { return path.substr(path.find_last_of('/') + 1); }

// The process id of a temporary file's name, "BASE.tmp-PID-TAG" or
// "BASE.tmp-PID-TAG-journal"; 0 when name is not one of base.
pid_t temporaryOwner(const std::string &name, const std::string &base) {
  std::string prefix = base + kTemporaryMark;
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string rest = name.substr(prefix.size());
  size_t digits = rest.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos || rest[digits] != '-') return 0;
  size_t tag = rest.find_first_not_of("0123456789abcdef", digits + 1);
  if (tag == digits + 1 || (tag != std::string::npos && rest.substr(tag) != "-journal")) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, digits)));
}

// ".tmp-PID-TAG" with a random TAG.
std::string randomSuffix() {
  char tag[16];
  std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(std::random_device()()));
  return kTemporaryMark + std::to_string(getpid()) + "-" + tag;
}

// Removes the temporary files of finalPath that processes which no longer
// run have left.
void removeStaleTemporaries(const std::string &finalPath) {
  std::string folder = folderOf(finalPath);
  DIR *listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  std::string base = baseName(finalPath);
  while (const dirent *entry = readdir(listing)) {
    pid_t owner = temporaryOwner(entry->d_name, base);
    if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH)
      unlink(inFolder(folder, entry->d_name).c_str());
  }
  closedir(listing);
}

// Writes the file's contents to the disk.
void syncFile(const std::string &path) {
  int file = open(path.c_str(), O_RDONLY);
  bool synced = file >= 0 && fsync(file) == 0;
  int error = errno;
  if (file >= 0) close(file);
  if (!synced) failInput(path + ": cannot write: " + std::strerror(error));
}

// Writes the folder's entries (the rename) to the disk, where it can.
void syncFolder(const std::string &folder) {
  int file = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (file < 0) return;
  fsync(file);
  close(file);
}

}  // namespace

std::string journalOf(const std::string &path) { return path + "-journal"; }

std::string whyNotReplaceable(const std::string &path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  return S_ISREG(status.st_mode) ? "" : "not a regular file";
}

ReplacementFile::ReplacementFile(std::string finalPath)
    : finalPath_(std::move(finalPath)), suffix_(randomSuffix()), temporaryPath_(finalPath_ + suffix_) {
  removeStaleTemporaries(finalPath_);
  registerTemporary(temporaryPath_);
  registerTemporary(journalOf(temporaryPath_));
}

ReplacementFile::~ReplacementFile() {
  if (!committed_) unlink(temporaryPath_.c_str());
  unlink(journalOf(temporaryPath_).c_str());
  forgetTemporary(temporaryPath_);
  forgetTemporary(journalOf(temporaryPath_));
}

void ReplacementFile::commit() {
  syncFile(temporaryPath_);
  struct stat replaced;
  if (stat(finalPath_.c_str(), &replaced) == 0 && chmod(temporaryPath_.c_str(), replaced.st_mode & 07777) != 0)
    failInput(temporaryPath_ + ": cannot set its permissions: " + std::strerror(errno));
  if (rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0)
    failInput(finalPath_ + ": cannot replace it: " + std::strerror(errno));
  committed_ = true;
  forgetTemporary(temporaryPath_);
  syncFolder(folderOf(finalPath_));
}

}  // namespace vorn::pipeline
