// A stream over a file that can be exchanged between passes.
#include "pipeline/host/pass_input.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>

namespace vorn::pipeline {

// Keeps one stream open towards the library while the file behind it changes. open() makes a
// cookie stream whose reads go to file_, and moveTo() swaps file_ under it. The cookie is the
// PassInput itself, so the object must outlive the stream. Closing the stream runs closeFile(),
// which clears both pointers so that the destructor does not close it again.
FILE *duplicateStream(int descriptor, const char *mode) {
  int copy = dup(descriptor);
  if (copy < 0) return nullptr;
  FILE *stream = fdopen(copy, mode);
  if (stream == nullptr) close(copy);
  return stream;
}

FILE *openForReading(const std::string &path) {
  return path == "-" ? duplicateStream(STDIN_FILENO, "r") : std::fopen(path.c_str(), "r");
}

PassInput::PassInput(std::string path) : firstPath_(std::move(path)) {}

PassInput::~PassInput() {
  if (stream_ != nullptr) std::fclose(stream_);
}

FILE *PassInput::open() {
  file_ = openForReading(firstPath_);
  if (file_ == nullptr) return nullptr;
  cookie_io_functions_t functions = {readFile, nullptr, nullptr, closeFile};
  stream_ = fopencookie(this, "r", functions);
  if (stream_ == nullptr) {
    // fclose may change errno, from which the caller learns the cause.
    int error = errno;
    std::fclose(file_);
    file_ = nullptr;
    errno = error;
  }
  return stream_;
}

int PassInput::moveTo(const std::string &path) {
  if (stream_ == nullptr) return EBADF;
  FILE *next = openForReading(path);
  if (next == nullptr) return errno;
  if (file_ != nullptr) std::fclose(file_);
  file_ = next;
  // Bytes still buffered from the old file would otherwise come before the new file's, and the
  // end-of-file mark could stop further reads.
  __fpurge(stream_);
  std::clearerr(stream_);
  return 0;
}

ssize_t PassInput::readFile(void *cookie, char *buffer, size_t size) {
  FILE *file = static_cast<PassInput *>(cookie)->file_;
  size_t read = std::fread(buffer, 1, size, file);
  // When an error follows some bytes, those are handed over first; -1 is given only when nothing
  // was read.
  return read == 0 && std::ferror(file) ? -1 : static_cast<ssize_t>(read);
}

int PassInput::closeFile(void *cookie) {
  PassInput *input = static_cast<PassInput *>(cookie);
  int result = std::fclose(input->file_);
  input->file_ = nullptr;
  input->stream_ = nullptr;
  return result;
}

}  // namespace vorn::pipeline
