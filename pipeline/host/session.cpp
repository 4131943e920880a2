// The pipelines' callbacks: console to standard error, the file slot
// to the C stream with its write errors kept, and file names resolved
// through redirects and the folder of the file that named them.
#include "pipeline/host/session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "pipeline/files/paths.h"
#include "vorn/frame.h"

namespace vorn::pipeline {
namespace {

// Answers the library's console and file calls from state shared across this namespace, through
// callbacks that LibrarySession registers. A name to open is looked up among the redirects first,
// exactly as given, and otherwise resolved against the current folder. FolderScope and
// HeldMessages each save the setting they replace, so nested ones must end in the reverse order of
// their making. Failures are noted here and fetched later: stream errors and plain opens by the
// take functions, opens of a redirected name by openError().
struct RedirectState {
  FileTarget target;
  int openError = 0;
};

struct HostFiles {
  std::map<std::string, RedirectState> redirects;
  std::string folder;
};

// The exact texts of the library's notices that a run goes as it should.
const char *const kNotices[] = {
    "Loading non-encrypted pattern file.\n",
};

void (*beforeConsoleText)() = nullptr;
bool showNotices = false;
bool consoleLineOpen = false;
int streamError = 0;
OpenFailure openFailure;
HeldMessages *heldMessages = nullptr;  // the innermost

void noteStreamError() {
  // The first error stays until it is taken. EIO stands in when errno holds 0, because 0 tells the
  // caller of takeStreamError() that nothing failed.
  if (streamError == 0) streamError = errno != 0 ? errno : EIO;
}

HostFiles &hostFiles() {
  static HostFiles files;
  return files;
}

bool isNotice(const char *text) {
  for (const char *notice : kNotices)
    if (std::strcmp(text, notice) == 0) return true;
  return false;
}

void writeConsole(const char *text) {
  // Hidden notices are dropped before HeldMessages sees them, so they do not count there.
  if (!showNotices && isNotice(text)) return;
  if (heldMessages != nullptr) return heldMessages->add(text);
  if (beforeConsoleText != nullptr) beforeConsoleText();
  std::fputs(text, stderr);
  size_t length = std::strlen(text);
  if (length > 0) consoleLineOpen = text[length - 1] != '\n';
}

void writeStream(void *stream, const char *text) {
  if (std::fputs(text, static_cast<FILE *>(stream)) == EOF) noteStreamError();
}

size_t writeBlock(const void *buffer, size_t size, size_t count, void *stream) {
  // Cleared so that a value left by an earlier call is not noted as the cause of this write's
  // failure.
  errno = 0;
  size_t written = std::fwrite(buffer, size, count, static_cast<FILE *>(stream));
  if (written != count) noteStreamError();
  return written;
}

int flushStream(void *stream) {
  errno = 0;
  int result = std::fflush(static_cast<FILE *>(stream));
  if (result != 0) noteStreamError();
  return result;
}

int closeStream(void *stream) {
  FILE *file = static_cast<FILE *>(stream);
  // Asked before fclose, after which the stream must not be touched. It brings in a write that
  // failed earlier, though the library gets only the result of fclose.
  bool failed = std::ferror(file) != 0;
  int result = std::fclose(file);
  if (failed || result != 0) noteStreamError();
  return result;
}

FILE *openTarget(const FileTarget &target, const char *mode) {
  switch (target.kind) {
    case FileTarget::kPath:
      return std::fopen(target.value.c_str(), mode);
    case FileTarget::kText:
      // The text stays in the redirect, which outlives the stream.
      return fmemopen(const_cast<char *>(target.value.data()), target.value.size(), "r");
    case FileTarget::kStandardInput:
      return duplicateStream(STDIN_FILENO, "r");
    case FileTarget::kStandardOutput:
      return duplicateStream(STDOUT_FILENO, "w");
    case FileTarget::kNothing:
      return std::fopen("/dev/null", mode);
    case FileTarget::kPassInput:
      return target.passInput->open();
    case FileTarget::kHostStream:
      return target.openStream(target.streamOwner);
  }
  return nullptr;
}

void *openFile(const char *path, const char *mode) {
  HostFiles &files = hostFiles();
  auto found = files.redirects.find(path);
  if (found != files.redirects.end()) {
    RedirectState &state = found->second;
    FILE *stream = openTarget(state.target, mode);
    // A later open that succeeds sets this back to 0. openFailure is not touched for a redirected
    // name.
    state.openError = stream == nullptr ? errno : 0;
    return stream;
  }
  std::string resolved = inFolder(files.folder, path);
  FILE *stream = std::fopen(resolved.c_str(), mode);
  if (stream == nullptr) openFailure = {resolved, errno};
  return stream;
}

// Index journals are deleted by the name the library gives, which is
// resolved as for opening; a redirected name is never deleted.
int removeFile(const char *path) {
  HostFiles &files = hostFiles();
  if (files.redirects.count(path) != 0) return -1;
  return std::remove(inFolder(files.folder, path).c_str());
}

}  // namespace

int takeStreamError() {
  int error = streamError;
  streamError = 0;
  return error;
}

OpenFailure takeOpenFailure() {
  OpenFailure failure = openFailure;
  openFailure = OpenFailure();
  return failure;
}

HeldMessages::HeldMessages() : outer_(heldMessages) { heldMessages = this; }

HeldMessages::~HeldMessages() { heldMessages = outer_; }

void HeldMessages::add(const std::string &text) {
  // The count includes the first message. For "bad page" and a line end, the last other character
  // is at 7, so 8 characters are kept; a text of line ends alone gives npos + 1, which is 0, and
  // so an empty string.
  if (count_++ == 0) first_ = text.substr(0, text.find_last_not_of("\n") + 1);
}

void endLibraryLine() {
  if (consoleLineOpen) std::fputc('\n', stderr);
  consoleLineOpen = false;
}

LibrarySession::LibrarySession(void (*beforeMessage)(), bool showingNotices) {
  beforeConsoleText = beforeMessage;
  showNotices = showingNotices;
  VORN_LibInit();
  // The casts hide the signatures from the compiler, so each function must match what the library
  // calls through its slot.
  VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(writeConsole));
  VORN_cbSet(VORN_CB_FPRINTF, reinterpret_cast<VORN_Callback>(writeStream));
  VORN_cbSet(VORN_CB_FOPEN, reinterpret_cast<VORN_Callback>(openFile));
  VORN_cbSet(VORN_CB_FCLOSE, reinterpret_cast<VORN_Callback>(closeStream));
  VORN_cbSet(VORN_CB_FWRITE, reinterpret_cast<VORN_Callback>(writeBlock));
  VORN_cbSet(VORN_CB_FFLUSH, reinterpret_cast<VORN_Callback>(flushStream));
  VORN_cbSet(VORN_CB_REMOVE, reinterpret_cast<VORN_Callback>(removeFile));
}

LibrarySession::~LibrarySession() {
  // Runs while the hook and the notice setting still hold, so that text printed during the exit is
  // treated like the rest.
  VORN_LibExit();
  beforeConsoleText = nullptr;
  showNotices = false;
}

Redirect::Redirect(std::string name, FileTarget target) : name_(std::move(name)) {
  // There is one entry for a name and the destructor erases it, so a name may have only one
  // Redirect at a time. A kText stream reads from the text held here and must be closed before
  // that.
  hostFiles().redirects[name_] = RedirectState{std::move(target)};
}

Redirect::~Redirect() { hostFiles().redirects.erase(name_); }

int Redirect::openError() const { return hostFiles().redirects.at(name_).openError; }

FolderScope::FolderScope(const std::string &folder) : saved_(hostFiles().folder) { hostFiles().folder = folder; }

FolderScope::~FolderScope() { hostFiles().folder = saved_; }

}  // namespace vorn::pipeline
