// Plain text files as the pipelines read and write them: lines without
// their line ends (LF or CR LF), and output to a file or standard output
// whose write errors are reported rather than lost. An output file replaces
// the file of its name only when it is closed without a fault.
#ifndef VORN_PIPELINE_FILES_TEXT_FILES_H
#define VORN_PIPELINE_FILES_TEXT_FILES_H

#include <cstdio>
#include <memory>
#include <string>

#include "pipeline/files/replacement_file.h"

namespace vorn::pipeline {

class LineReader {
 public:
  // path "-" reads standard input.
  explicit LineReader(const std::string &path);
  ~LineReader();
  LineReader(const LineReader &) = delete;
  LineReader &operator=(const LineReader &) = delete;

  // The next line without its line end; false at the end of the file.
  bool next(std::string &line);
  long lineNumber() const { return lineNumber_; }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  FILE *stream_;
  long lineNumber_ = 0;
};

class OutputFile {
 public:
  // An empty path or "-" writes standard output. A regular file is written
  // under a temporary name; a device or a pipe is written directly.
  explicit OutputFile(const std::string &path);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  void write(const std::string &text);
  // Flushes and closes, reporting a failed write, and puts the file in
  // the place of the one it replaces. Without it the file is left out.
  void close();
  const std::string &name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<ReplacementFile> replacement_;
  FILE *stream_;
};

// Writes text as the file at path, in place of any earlier one, only when
// all of it is written.
void writeFile(const std::string &path, const std::string &text);

// The bytes of the file at path; one that cannot be read fails with the
// system's cause.
std::string readWholeFile(const std::string &path);

// Makes folder and the folders above it that do not exist yet.
void makeFolders(const std::string &folder);

// text without the blanks at its end.
std::string trimEnd(const std::string &text);
// text without blanks at either end.
std::string trim(const std::string &text);
// text without a final LF or CR LF (and any CR or LF before them).
std::string withoutLineEnd(const std::string &text);
// Upper case in the Windows-1252 code page.
std::string upperCase(std::string text);

}  // namespace vorn::pipeline

#endif
