// A fresh folder per test, removed with everything in it at the end.
#ifndef VORN_TESTS_TEMP_DIR_H
#define VORN_TESTS_TEMP_DIR_H

#include <filesystem>
#include <string>

namespace vorn::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }
  // The full path of name inside the folder.
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Writes content (bytes as given) to name; returns the full path.
  std::string write(const std::string &name, const std::string &content) const;

 private:
  std::string path_;
};

// Makes a folder the current directory for as long as it lives.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string &path);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder &) = delete;
  CurrentFolder &operator=(const CurrentFolder &) = delete;

 private:
  std::filesystem::path previous_;
};

std::string readFile(const std::string &path);

// prefix followed by the decimal number, for names of files and tables.
// (Written out because g++ 12 warns falsely on "text" + std::to_string(n)
// in optimised builds.)
inline std::string numbered(const char *prefix, long number) {
  std::string name(prefix);
  name += std::to_string(number);
  return name;
}

}  // namespace vorn::testing

#endif
