// The file of a kept reference's records: what is written comes back, and
// a file cut short at any byte, changed in one byte, or of another format
// is refused as damaged, never read wrong.
#include "pipeline/link/reference_file.h"

#include <gtest/gtest.h>

#include "pipeline/host/error.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

KeptRecords sampleRecords() {
  return {"[specification]\nSTANDARDIZE name (1 199) 1/usname\n",
          4000000000u,
          {{true, "C-1", "SMITH     JOHN", {"SMITH", ""}, {}},
           {false, "Ünïcode id", "", {"", ""}, {}},
           {true, std::string("with\nline end\0zero", 18), std::string(300, '\xe9'), {"S530", "JOHN"}, {1, 2}}}};
}

void expectDamaged(const std::string &path) {
  try {
    readKeptRecords(path);
    ADD_FAILURE() << "read a damaged file";
  } catch (const Error &error) {
    EXPECT_NE(std::string(error.what()).find("damaged"), std::string::npos) << error.what();
  }
}

TEST(KeptRecordsTest, WhatIsWrittenIsReadBack) {
  vorn::testing::TempDir dir;
  std::string path = dir.path() + "/reference.vrr";
  KeptRecords written = sampleRecords();
  writeKeptRecords(path, written);
  KeptRecords read = readKeptRecords(path);
  EXPECT_EQ(read.configuration, written.configuration);
  EXPECT_EQ(read.generation, written.generation);
  ASSERT_EQ(read.records.size(), written.records.size());
  for (size_t r = 0; r < read.records.size(); ++r) {
    EXPECT_EQ(read.records[r].live, written.records[r].live);
    EXPECT_EQ(read.records[r].id, written.records[r].id);
    EXPECT_EQ(read.records[r].text, written.records[r].text);
    EXPECT_EQ(read.records[r].keys, written.records[r].keys);
    EXPECT_EQ(read.records[r].links, written.records[r].links);
  }
}

TEST(KeptRecordsTest, AFileCutShortChangedOrOfAnotherFormatIsDamaged) {
  vorn::testing::TempDir dir;
  std::string path = dir.path() + "/reference.vrr";
  writeKeptRecords(path, sampleRecords());
  const std::string whole = vorn::testing::readFile(path);
  for (size_t length = 0; length < whole.size(); ++length) {
    dir.write("reference.vrr", whole.substr(0, length));
    expectDamaged(path);
  }
  for (size_t at : {size_t{8}, size_t{13}, whole.size() / 2, whole.size() - 1}) {
    std::string changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    dir.write("reference.vrr", changed);
    expectDamaged(path);
  }
  dir.write("reference.vrr", "VORNREF1" + whole.substr(8));
  expectDamaged(path);
}

}  // namespace
}  // namespace vorn::pipeline
