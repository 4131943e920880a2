// The files of a kept reference's records: what is written comes back, and
// a file cut short at any byte, changed in one byte, or of another format
// is refused as damaged, never read wrong. The change log's entries apply
// up to the generation asked for; one cut short or changed is reported
// where it is needed, and a log of another base applies nothing.
#include "pipeline/link/reference_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "pipeline/host/error.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

// Checks the two files that hold a reference's records, the base file and the change log, by
// writing them, damaging them byte by byte and reading them again. sampleRecords supplies the
// content, and writeLogged puts it down as a base with a log of two changes. A reader first loads
// the base with readKeptRecords, then applyKeptLog changes that object in place up to a wanted
// generation. The log header carries the base's generation and checksum, which is how a log is
// matched to its base. A damaged base throws, while trouble in the log comes back in the
// KeptLogRead.
KeptRecords sampleRecords() {
  // The values strain the format: a generation above the signed 32-bit range, a record that is not
  // live and has no text, bytes outside ASCII and a text longer than 255 bytes. The last id holds
  // a zero byte, so its length of 18 is given; without it the string would end before "zero".
  return {"[specification]\nSTANDARDIZE name (1 199) 1/usname\n",
          4000000000u,
          {{true, "C-1", "SMITH     JOHN", {"SMITH", ""}, {}},
           {false, "Ünïcode id", "", {"", ""}, {}},
           {true, std::string("with\nline end\0zero", 18), std::string(300, '\xe9'), {"S530", "JOHN"}, {1, 2}}}};
}

// Asks for the word "damaged" in the message, so an Error for another reason, such as a file that
// cannot be opened, does not pass.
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
  // Starts at length 0, so an empty file must be refused as well, and ends one byte short of the
  // whole.
  for (size_t length = 0; length < whole.size(); ++length) {
    dir.write("reference.vrr", whole.substr(0, length));
    expectDamaged(path);
  }
  // Flips the lowest bit of one byte and leaves the length alone, so the change has to be noticed
  // from the content.
  for (size_t at : {size_t{8}, size_t{13}, whole.size() / 2, whole.size() - 1}) {
    std::string changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    dir.write("reference.vrr", changed);
    expectDamaged(path);
  }
  // Replaces just the first eight bytes, the format mark; all that follows is intact.
  dir.write("reference.vrr", "VORNREF1" + whole.substr(8));
  expectDamaged(path);
}

// The sample as its base file, and a log of two changes after it: the
// first adds a record and removes record 1, the second adds a record and
// sets the links of record 3 anew.
struct LoggedRecords {
  KeptRecords base;
  std::string log;
  size_t firstEnd;  // the end of the first entry in log
};

LoggedRecords writeLogged(const vorn::testing::TempDir &dir) {
  LoggedRecords logged{sampleRecords(), {}, 0};
  // The checksum must be set before the log header is made from it below, or the log would not
  // follow this base.
  logged.base.checksum = keptRecordsChecksum(keptRecordsBytes(logged.base));
  writeKeptRecords(dir.path() + "/reference.vrr", logged.base);
  KeptRecords changed = logged.base;
  logged.log = keptLogHeader(changed.generation, changed.checksum);
  changed.records.push_back({true, "C-4", "JONES", {"J520", ""}, {3}});
  changed.generation += 1;
  // The 3 is the number of records before the change, so the entry adds what stands from index 3
  // on. The lists hold record numbers counted from 1: those removed, then those whose links are
  // set anew. The generation is raised first, as the entry leads to the new one. Record 1 stays
  // live in changed itself; its removal is told by the list alone.
  logged.log += keptLogEntry(changed, 3, {1}, {});
  logged.firstEnd = logged.log.size();
  changed.records.push_back({true, "C-5", "BROWN", {"B650", "MARY"}, {}});
  changed.records[2].links = {2};
  changed.generation += 1;
  logged.log += keptLogEntry(changed, 4, {}, {3});
  dir.write("reference.vrl", logged.log);
  return logged;
}

TEST(KeptRecordsTest, TheLogAppliesItsEntriesUpToTheGenerationAsked) {
  vorn::testing::TempDir dir;
  LoggedRecords logged = writeLogged(dir);
  uint32_t generation = logged.base.generation;
  const std::string log = dir.path() + "/reference.vrl";
  for (uint32_t asked : {generation, generation + 1, generation + 2}) {
    // The base is read afresh for each turn, because applying the log alters the records in place.
    KeptRecords kept = readKeptRecords(dir.path() + "/reference.vrr");
    KeptLogRead read = applyKeptLog(log, kept, asked);
    EXPECT_TRUE(read.followsBase);
    EXPECT_EQ(read.damage, "");
    EXPECT_EQ(kept.generation, asked);
    EXPECT_EQ(kept.records.size(), 3u + (asked - generation));
    // A removed record keeps its place and id, so the numbers of later records and the links to
    // them stay valid. It loses its live mark, and its keys become blank without changing in
    // number.
    EXPECT_EQ(kept.records[0].live, asked == generation);
    EXPECT_EQ(kept.records[0].id, "C-1");
    EXPECT_EQ(kept.records[0].keys, (asked == generation ? std::vector<std::string>{"SMITH", ""}
                                                         : std::vector<std::string>{"", ""}));
    EXPECT_EQ(kept.records[2].links, (asked == generation + 2 ? std::vector<uint32_t>{2} : std::vector<uint32_t>{1, 2}));
    // applied is the length of the log used so far: the header alone, up to the end of the first
    // entry, or all of it. The header's length does not depend on its values, so one made of zeros
    // serves to measure it.
    EXPECT_EQ(read.applied, asked == generation ? keptLogHeader(0, 0).size()
                                                : asked == generation + 1 ? logged.firstEnd : logged.log.size());
  }
  KeptRecords kept = readKeptRecords(dir.path() + "/reference.vrr");
  applyKeptLog(log, kept, generation + 2);
  EXPECT_EQ(kept.records[3].links, std::vector<uint32_t>{3});
  EXPECT_EQ(kept.records[4].keys, (std::vector<std::string>{"B650", "MARY"}));
}

TEST(KeptRecordsTest, AnEntryCutShortOrChangedIsDamageOnlyWhereItIsNeeded) {
  vorn::testing::TempDir dir;
  LoggedRecords logged = writeLogged(dir);
  uint32_t generation = logged.base.generation;
  const std::string log = dir.path() + "/reference.vrl";
  auto apply = [&](const std::string &bytes, uint32_t asked, KeptRecords &kept) {
    dir.write("reference.vrl", bytes);
    kept = readKeptRecords(dir.path() + "/reference.vrr");
    return applyKeptLog(log, kept, asked);
  };
  KeptRecords kept;
  // The first entry is whole at each of these lengths; only the second is absent or cut short.
  for (size_t length = logged.firstEnd; length < logged.log.size(); ++length) {
    KeptLogRead read = apply(logged.log.substr(0, length), generation + 1, kept);
    EXPECT_EQ(read.damage, "") << length;
    EXPECT_EQ(read.applied, logged.firstEnd);
    read = apply(logged.log.substr(0, length), generation + 2, kept);
    EXPECT_EQ(kept.generation, generation + 1) << length;
    // A log that ends exactly after the first entry has no damage, though it falls short of the
    // generation asked. The caller has to compare kept.generation to notice that. One byte more
    // begins an entry that cannot be completed, and that is reported.
    EXPECT_EQ(read.damage.empty(), length == logged.firstEnd) << length << ": " << read.damage;
  }
  // Both places lie in the first entry. The second is intact but builds on the first, so neither
  // is applied.
  for (size_t at : {keptLogHeader(0, 0).size() + 5, logged.firstEnd - 1}) {
    std::string changed = logged.log;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    KeptLogRead read = apply(changed, generation + 2, kept);
    EXPECT_NE(read.damage.find("differs"), std::string::npos) << read.damage;
    EXPECT_EQ(kept.generation, generation);
    EXPECT_EQ(kept.records.size(), 3u);
  }
}

TEST(KeptRecordsTest, ALogOfAnotherBaseOrNoneAppliesNothing) {
  vorn::testing::TempDir dir;
  LoggedRecords logged = writeLogged(dir);
  uint32_t generation = logged.base.generation;
  const std::string log = dir.path() + "/reference.vrl";
  // The header is 28 bytes long. The first two logs keep good entries behind a header with another
  // checksum or generation, the third has a header one byte short, and the last is empty.
  for (const std::string &other : {keptLogHeader(generation, logged.base.checksum + 1) + logged.log.substr(28),
                                   keptLogHeader(generation - 1, logged.base.checksum) + logged.log.substr(28),
                                   logged.log.substr(0, 27), std::string()}) {
    dir.write("reference.vrl", other);
    KeptRecords kept = readKeptRecords(dir.path() + "/reference.vrr");
    KeptLogRead read = applyKeptLog(log, kept, generation + 2);
    EXPECT_FALSE(read.followsBase);
    EXPECT_EQ(kept.generation, generation);
    EXPECT_EQ(kept.records.size(), 3u);
  }
  std::remove(log.c_str());
  KeptRecords kept = readKeptRecords(dir.path() + "/reference.vrr");
  EXPECT_FALSE(applyKeptLog(log, kept, generation + 2).followsBase);
}

}  // namespace
}  // namespace vorn::pipeline
