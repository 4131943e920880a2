// File names as the pipelines take them: a name written in a file is taken
// from that file's folder unless it is absolute.
#ifndef VORN_PIPELINE_FILES_PATHS_H
#define VORN_PIPELINE_FILES_PATHS_H

#include <string>

namespace vorn::pipeline {

// The folder part of path ("." for a bare name), and name taken from folder
// unless it is absolute.
std::string folderOf(const std::string &path);
std::string inFolder(const std::string &folder, const std::string &name);

}  // namespace vorn::pipeline

#endif
