// The folder of a path, and names taken from a folder.
#include "pipeline/files/paths.h"

namespace vorn::pipeline {

std::string folderOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string inFolder(const std::string &folder, const std::string &name) {
  if (folder.empty() || folder == "." || name.empty() || name[0] == '/') return name;
  return folder + "/" + name;
}

}  // namespace vorn::pipeline
