// The reference pass in worker processes: the parent indexes the records
// the workers standardized, and the index files come out byte for byte as
// one process writes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "pipeline/config/column_config.h"
#include "pipeline/host/session.h"
#include "pipeline/link/link_run.h"
#include "pipeline/link/parallel_link.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

namespace fs = std::filesystem;

const std::string kExample = VORN_SOURCE_DIR "/examples/link/";

// The files of the folder that holds the catalogue, by name.
std::map<std::string, std::string> indexFiles(int jobs, const ColumnConfig &config) {
  NoProgress progress;
  LinkRun run(config, TrueIdPairs(), progress);
  indexInWorkers(run, jobs);
  run.finish();
  std::map<std::string, std::string> files;
  for (const fs::directory_entry &entry : fs::directory_iterator(fs::path(run.cataloguePath()).parent_path()))
    files[entry.path().filename().string()] = vorn::testing::readFile(entry.path().string());
  return files;
}

TEST(ParallelIndexTest, WorkersGiveTheIndexFilesOfOneProcess) {
  LibrarySession session;
  vorn::testing::TempDir dir;
  for (const char *name : {"input.csv", "reference.csv", "truth.csv"})
    dir.write(name, vorn::testing::readFile(kExample + name));
  ColumnConfig config = readColumnConfig(dir.write("link.toml", vorn::testing::readFile(kExample + "link.toml")));
  std::map<std::string, std::string> alone = indexFiles(1, config);
  ASSERT_GT(alone.size(), 1u);
  for (int jobs : {2, 3, 7}) {
    std::map<std::string, std::string> shared = indexFiles(jobs, config);
    ASSERT_EQ(shared.size(), alone.size()) << jobs;
    for (const auto &[name, bytes] : alone) EXPECT_TRUE(shared[name] == bytes) << name << ", " << jobs << " workers";
  }
}

}  // namespace
}  // namespace vorn::pipeline
