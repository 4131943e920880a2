// A folder of a run's own under the system's temporary folder ($TMPDIR,
// else /tmp), removed with all it holds when the run ends, whether it
// succeeds or fails. Links in it are removed, never followed.
#ifndef VORN_PIPELINE_FILES_RUN_FOLDER_H
#define VORN_PIPELINE_FILES_RUN_FOLDER_H

#include <string>

namespace vorn::pipeline {

class RunFolder {
 public:
  // tag names the folder: vorn-TAG-XXXXXX.
  explicit RunFolder(const std::string &tag);
  ~RunFolder();
  RunFolder(const RunFolder &) = delete;
  RunFolder &operator=(const RunFolder &) = delete;

  const std::string &path() const { return path_; }
  // The path of name in the folder.
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace vorn::pipeline

#endif
