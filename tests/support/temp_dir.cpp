// Temporary folders for tests.
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorn::testing {

// mkdtemp overwrites the six X's inside pattern, so path_ is copied from it only after the call
// has succeeded.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The error_code overload reports a failed removal without throwing, since an exception leaving a
// destructor would end the test program.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string &name, const std::string &content) const {
  std::string full = file(name);
  std::ofstream out(full, std::ios::binary);
  out << content;
  return full;
}

// previous_ is set before the body changes the folder, and the destructor goes back to it.
CurrentFolder::CurrentFolder(const std::string &path) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

CurrentFolder::~CurrentFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vorn::testing
