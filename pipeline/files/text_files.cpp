// Reading lines and writing output files.
#include "pipeline/files/text_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pipeline/files/paths.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {

// Reads text by lines or whole and writes it through C streams, reporting faults through
// failInput. An OutputFile takes any number of write() calls and then one close(), which is the
// step that commits a replacement; an object dropped before that commits nothing. writeFile() is
// that whole sequence in one call. The other helpers make folders or work on strings in memory.
LineReader::LineReader(const std::string &path) : path_(path == "-" ? "standard input" : path) {
  stream_ = path == "-" ? stdin : std::fopen(path.c_str(), "r");
  if (stream_ == nullptr) failInput(path + ": cannot open: " + std::strerror(errno));
}

LineReader::~LineReader() {
  if (stream_ != stdin) std::fclose(stream_);
}

bool LineReader::next(std::string &line) {
  line.clear();
  // An int, since a char could not tell the byte 0xFF from EOF.
  int c;
  while ((c = std::getc(stream_)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  // Text that ends without a line end still gives a last line: a, LF, b yields a, then b, then
  // false. An empty line ended by LF is returned as well, because c is then LF and not EOF.
  if (c == EOF && line.empty()) {
    if (std::ferror(stream_)) failInput(path_ + ": cannot read: " + std::strerror(errno));
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++lineNumber_;
  return true;
}

OutputFile::OutputFile(const std::string &path) : name_(path.empty() || path == "-" ? "standard output" : path) {
  if (path.empty() || path == "-") {
    stream_ = stdout;
    return;
  }
  // A path that cannot be replaced gets no replacement_ and is opened under its own name, so
  // close() has nothing to commit.
  if (whyNotReplaceable(path).empty()) replacement_ = std::make_unique<ReplacementFile>(path);
  stream_ = std::fopen(replacement_ ? replacement_->temporaryPath().c_str() : path.c_str(), "w");
  if (stream_ == nullptr) failInput(path + ": cannot open for writing: " + std::strerror(errno));
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr && stream_ != stdout) std::fclose(stream_);
}

void OutputFile::write(const std::string &text) {
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size())
    failInput(name_ + ": cannot write: " + std::strerror(errno));
}

void OutputFile::close() {
  FILE *stream = stream_;
  // Cleared before anything can throw, so that the destructor does not close the stream a second
  // time.
  stream_ = nullptr;
  bool failed = std::fflush(stream) != 0 || std::ferror(stream);
  // fclose stands first so that it runs even after a failed flush. Standard output is flushed but
  // stays open.
  if (stream != stdout) failed = std::fclose(stream) != 0 || failed;
  if (failed) failInput(name_ + ": cannot write: " + std::strerror(errno));
  if (replacement_) replacement_->commit();
}

void makeFolders(const std::string &folder) {
  if (folder == "." || folder == "/" || folder.empty()) return;
  struct stat status;
  if (stat(folder.c_str(), &status) == 0) return;
  makeFolders(folderOf(folder));
  // EEXIST passes because another process may make the folder between the stat and the mkdir.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    failInput(folder + ": cannot make the folder: " + std::strerror(errno));
}

std::string trimEnd(const std::string &text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string trim(const std::string &text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : trimEnd(text.substr(start));
}

std::string withoutLineEnd(const std::string &text) {
  size_t end = text.find_last_not_of("\r\n");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string upperCase(std::string text) {
  for (char &c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Here lower case lies 0x20 above upper case, as 0xE9 above 0xC9. The division sign 0xF7 has
    // no case, and the capital of 0xFF is at 0x9F, outside the pattern.
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte != 0xF7 && byte != 0xFF)) {
      byte = static_cast<unsigned char>(byte - 0x20);
    } else if (byte == 0x9A || byte == 0x9C || byte == 0x9E) {
      byte = static_cast<unsigned char>(byte - 0x10);
    } else if (byte == 0xFF) {
      byte = 0x9F;
    }
    c = static_cast<char>(byte);
  }
  return text;
}

std::string readWholeFile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) failInput(path + ": cannot open: " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) failInput(path + ": cannot read: " + std::strerror(errno));
  return bytes.str();
}

void writeFile(const std::string &path, const std::string &text) {
  OutputFile file(path);
  file.write(text);
  file.close();
}

}  // namespace vorn::pipeline
