// The input stream of a standardizer that reads one file after another:
// the library opens the stream once, at the compile, and reads it to its
// end; the host then puts the next file behind the same stream, so that one
// compiled specification serves every pass of a run. A path "-" is
// standard input.
#ifndef VORN_PIPELINE_HOST_PASS_INPUT_H
#define VORN_PIPELINE_HOST_PASS_INPUT_H

#include <cstdio>
#include <string>

namespace vorn::pipeline {

// A stream of its own over standard input or output, so that closing it
// leaves the program's own stream open.
FILE *duplicateStream(int descriptor, const char *mode);
// The file path for reading; "-" is standard input, in a stream of its own.
FILE *openForReading(const std::string &path);

class PassInput {
 public:
  explicit PassInput(std::string path);
  // Closes the stream unless the library took it and closed it already.
  ~PassInput();
  PassInput(const PassInput &) = delete;
  PassInput &operator=(const PassInput &) = delete;

  // The library's open of the input: the stream over the first file, or
  // null with errno set when that cannot be opened.
  FILE *open();
  // Puts the file path behind the stream, read from its start: 0, or the
  // error number of a failed open (the stream then keeps its file).
  int moveTo(const std::string &path);

 private:
  static ssize_t readFile(void *cookie, char *buffer, size_t size);
  static int closeFile(void *cookie);

  std::string firstPath_;
  FILE *file_ = nullptr;    // the file behind the stream
  FILE *stream_ = nullptr;  // the stream the library reads
};

}  // namespace vorn::pipeline

#endif
