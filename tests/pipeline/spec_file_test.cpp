// The dictionary names a specification gives its processes: a process's
// own name, or the one a PROCESSFILE line gives it (hyphens and folders
// kept), each once.
#include "pipeline/standardize/spec_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

TEST(SpecFileDictionaries, FollowTheProcessesAndTheirProcessFileLines) {
  struct Case {
    const char *lines;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"STANDARDIZE usname\n", {"usname"}},
      {"STANDARDIZE usname (1 30)\nSTANDARDIZE usaddr (41 40)\n", {"usname", "usaddr"}},
      {"STANDARDIZE a\nPROCESSFILE a ../shared/my-names\n", {"../shared/my-names"}},
      {"STANDARDIZE a\nSTANDARDIZE b\nPROCESSFILE a files keys ; comment\nPROCESSFILE b files keys\n", {"keys"}},
      {"STANDARDIZE a\nPROCESSFILE nobody files\nPROCESSFILE a\n", {"a"}},
      {"; no process\nTYPE UNIX\n", {}},
  };
  vorn::testing::TempDir dir;
  for (const Case &c : cases)
    EXPECT_EQ(SpecFile(dir.write("spec.stn", c.lines)).dictionaryNames(), c.names) << c.lines;
}

}  // namespace
}  // namespace vorn::pipeline
