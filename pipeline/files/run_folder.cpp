// Making and removing a run's temporary folder.
#include "pipeline/files/run_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "pipeline/host/error.h"

namespace vorn::pipeline {

// Has mkdtemp pick an unused name and create it in one step, and removes that path with the
// object.
RunFolder::RunFolder(const std::string &tag) {
  const char *base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vorn-" + tag + "-XXXXXX";
  // mkdtemp writes over the X characters in place, so it needs a writable copy that ends in a
  // null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr)
    failInput(pattern + ": cannot make the run's temporary folder: " + std::strerror(errno) + " (set TMPDIR)");
  path_ = name.data();
}

RunFolder::~RunFolder() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

}  // namespace vorn::pipeline
