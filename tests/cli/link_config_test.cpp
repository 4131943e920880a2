// The configuration of vorn link: the example's file, and faults with their lines.
#include "pipeline/config/link_config.h"

#include <gtest/gtest.h>

#include "pipeline/host/error.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

constexpr char kRequired[] =
    "spec = \"a.stn\"\ndictionary = \"a.dct\"\nrules = \"a.rules\"\ncatalogue = \"a.xrf\"\n"
    "input = \"in.txt\"\nreference = \"ref.txt\"\n";

TEST(LinkConfigTest, TheExampleReads) {
  LinkConfig config = readLinkConfig(VORN_SOURCE_DIR "/examples/link/link.conf");
  EXPECT_EQ(config.spec, VORN_SOURCE_DIR "/examples/link/link.stn");
  EXPECT_EQ(config.output, VORN_SOURCE_DIR "/examples/link/work/links.txt");
  EXPECT_FALSE(config.hasCutoff);
  EXPECT_EQ(config.maxCandidates, 32767);
  // A fatal check, because the lines below index into the blocks and would read past the end of a
  // shorter list.
  ASSERT_EQ(config.blocks.size(), 4u);
  EXPECT_EQ(config.blocks[0].index, "NAMEYEAR");
  EXPECT_EQ(config.blocks[0].keyType, 'Z');
  EXPECT_TRUE(config.blocks[0].fuzzy);
  ASSERT_EQ(config.blocks[0].key.size(), 2u);
  EXPECT_EQ(config.blocks[0].key[1].fieldName, "BD");
  EXPECT_EQ(config.blocks[0].key[1].cutLast, 4);
  EXPECT_EQ(config.blocks[2].keyType, 'R');
  EXPECT_FALSE(config.blocks[2].fuzzy);
}

TEST(LinkConfigTest, SettingsReadWithTheirDefaults) {
  vorn::testing::TempDir dir;
  std::string path = dir.write("a.conf", std::string(kRequired) +
                                             "cutoff = 1200\nmax_candidates = 50\nfuzzy_threshold = 850.5\n"
                                             "[[block]]\nindex = \"X\"\nkey = [\"1-5\"]\nlength = \"l\"\n");
  LinkConfig config = readLinkConfig(path);
  // The text says only in.txt: a relative name is taken from the folder of the configuration, not
  // from the folder the test runs in.
  EXPECT_EQ(config.input, dir.file("in.txt"));
  EXPECT_TRUE(config.hasCutoff);
  EXPECT_FLOAT_EQ(config.cutoff, 1200);
  EXPECT_EQ(config.maxCandidates, 50);
  EXPECT_FLOAT_EQ(config.fuzzyThreshold, 850.5f);
  // The text gives a small l, and the setting is held as a capital.
  EXPECT_EQ(config.blocks[0].keyLength, 'L');
  EXPECT_EQ(config.output, "");
}

TEST(LinkConfigTest, FaultsNameTheirLine) {
  const std::string block = "[[block]]\nindex = \"X\"\nkey = [\"1-5\"]\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {std::string(kRequired) + "colour = \"red\"\n" + block, "a.conf:7: unknown setting 'colour'"},
      {std::string(kRequired) + block + "fuzzy = 3\n", "a.conf:10: 'fuzzy' must be true or false"},
      {std::string(kRequired) + block + "type = \"Q\"\n", "a.conf:10: 'type' must be one of the letters SRZ"},
      {std::string(kRequired) + "[[block]]\nindex = \"X\"\nkey = [\"1-\"]\n", "a.conf:9: key part '1-'"},
      {std::string(kRequired) + "[[block]]\nindex = \"X\"\n", "a.conf:7: the block has no 'key'"},
      {std::string(kRequired) + "max_candidates = 0\n" + block, "a.conf:7: 'max_candidates' must be a number"},
      {std::string(kRequired), "a.conf: no blocking key"},
      {std::string(kRequired) + block + block, "a.conf:10: another block has the index X"},
      {"spec = \"a.stn\"\n" + block, "a.conf: the setting 'dictionary' is missing"},
      {"spec = \n", "a.conf:1: "},
  };
  vorn::testing::TempDir dir;
  for (const Case &c : cases) {
    std::string path = dir.write("a.conf", c.text);
    try {
      readLinkConfig(path);
      ADD_FAILURE() << "no fault found: " << c.message;
    } catch (const Error &error) {
      EXPECT_EQ(error.kind(), Error::kBadInput);
      // Going through dir.file puts the folder before the message, so the fault must give the full
      // path of the file.
      EXPECT_NE(std::string(error.what()).find(dir.file(c.message)), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace vorn::pipeline
