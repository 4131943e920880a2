// The host side of the library for the pipelines: it starts and ends the
// library, sends the library's console text to standard error (or holds it
// back for the pipeline to report), notes why the library's files could not
// be opened or written, writes what the library writes through its file
// slot, and decides what a file name that the library opens stands for.
#ifndef VORN_PIPELINE_HOST_SESSION_H
#define VORN_PIPELINE_HOST_SESSION_H

#include <string>

#include "pipeline/host/pass_input.h"

namespace vorn::pipeline {

// Starts the library with the pipelines' callbacks; ends it when it goes.
// Every run of a pipeline needs one.
class LibrarySession {
 public:
  // beforeMessage, when given, runs before each console text of the
  // library is shown (the vorn command wipes its progress line). The
  // library's notices of a run going as it should ("Loading non-encrypted
  // pattern file.") are shown only with showNotices; its errors and
  // warnings always are.
  explicit LibrarySession(void (*beforeMessage)() = nullptr, bool showNotices = false);
  ~LibrarySession();
  LibrarySession(const LibrarySession &) = delete;
  LibrarySession &operator=(const LibrarySession &) = delete;
};

// The error number of the first failed write, flush or close of a stream
// that the library wrote since the last call (0 for none); a full disk
// shows here.
int takeStreamError();

// The last open by the library that failed since the last call: the path
// as opened and the error number (0 for none).
struct OpenFailure {
  std::string path;
  int error = 0;
};
OpenFailure takeOpenFailure();

// While a HeldMessages lives, the library's console messages are not
// shown: the first is kept and the rest counted, so that the pipeline can
// report a run of them (a damaged file gives one a page) as one fault.
class HeldMessages {
 public:
  HeldMessages();
  ~HeldMessages();
  HeldMessages(const HeldMessages &) = delete;
  HeldMessages &operator=(const HeldMessages &) = delete;

  // Keeps or counts a message of the library.
  void add(const std::string &text);
  long count() const { return count_; }
  // The first message, without its line end.
  const std::string &first() const { return first_; }

 private:
  HeldMessages *outer_;
  std::string first_;
  long count_ = 0;
};

// Ends the library's last console line if its text did not, so that the
// host's own message starts a line of its own.
void endLibraryLine();

// What a name that the library opens stands for instead of the file of that
// name.
struct FileTarget {
  enum Kind { kPath, kText, kStandardInput, kStandardOutput, kNothing, kPassInput, kHostStream };
  Kind kind;
  std::string value;                // the path for kPath, the contents for kText
  PassInput *passInput = nullptr;   // for kPassInput: the stream, made on the first open
  FILE *(*openStream)(void *) = nullptr;  // for kHostStream: opens the host's stream over
  void *streamOwner = nullptr;            // streamOwner, or gives null with errno set
};

// While a Redirect lives, the library opening name gets target instead.
class Redirect {
 public:
  Redirect(std::string name, FileTarget target);
  ~Redirect();
  Redirect(const Redirect &) = delete;
  Redirect &operator=(const Redirect &) = delete;

  // The error number of the last open of the name that failed (0 for none).
  int openError() const;

 private:
  std::string name_;
};

// While a FolderScope lives, a relative name that the library opens is
// taken from folder (the folder of the file that named it).
class FolderScope {
 public:
  explicit FolderScope(const std::string &folder);
  ~FolderScope();
  FolderScope(const FolderScope &) = delete;
  FolderScope &operator=(const FolderScope &) = delete;

 private:
  std::string saved_;
};

}  // namespace vorn::pipeline

#endif
