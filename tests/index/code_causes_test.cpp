// The codes that stand for several causes: each failure prints a message
// that names its cause alongside the code.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "index_fixture.h"
#include "support/console.h"
#include "support/fault_injection.h"

namespace vorn::testing {
namespace {

using CodeCauses = IndexTest;

// The catalogue written for each row declares only NAMES, so the row asking for OTHER fails on the
// name while the file path itself is fine. Three of the four rows answer 3, so only the message
// can tell them apart.
TEST_F(CodeCauses, FailedOpensNameTheirCause) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before any open looks at it.
  std::ofstream(dir_.file("garbage.idx")) << std::string(3000, 'x');
  struct Case {
    const char *what;
    std::string file;
    const char *name;
    int32_t accessMode;
    int32_t code;
    const char *message;
  } cases[] = {
      {"a name the catalogue lacks", namesFile(), "OTHER", 1, 3, "Index OTHER is not in the cross reference"},
      {"a missing file opened read only", namesFile(), "NAMES", 0, 3, "names.idx cannot be opened"},
      {"a file that is no index file", dir_.file("garbage.idx"), "NAMES", 0, 3,
       "garbage.idx is damaged: its header block is not that of an index file"},
      {"a file in a missing folder", dir_.file("missing/names.idx"), "NAMES", 1, 9, "names.idx cannot be created"},
  };
  for (const Case &c : cases) {
    // A capture per row keeps one row's message from satisfying the search of the next.
    ConsoleCapture console;
    int32_t code = -1;
    EXPECT_EQ(openWith("FILE " + c.file + "\nINDEX 0 NAMES\nEND\n", c.name, 'R', 'S', c.accessMode, &code, 10),
              nullptr)
        << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_NE(console.text().find(c.message), std::string::npos) << c.what << ": " << console.text();
  }
}

// Code 5 names its line in the catalogue tests; code 4 names what is missing.
TEST_F(CodeCauses, MissingCataloguesAreNamed) {
  // INCLUDE stands on the second line of this text, which is the line number the message has to
  // give.
  const std::string text = "FILE " + namesFile() + "\nINCLUDE " + dir_.file("missing.xrf") + "\nEND\n";
  ConsoleCapture console;
  int32_t code = -1;
  EXPECT_EQ(openWith(text, "NAMES", 'R', 'S', 1, &code, 10), nullptr);
  EXPECT_EQ(code, 4);
  EXPECT_NE(console.text().find("line 2: the INCLUDE file " + dir_.file("missing.xrf") + " cannot be opened"),
            std::string::npos)
      << console.text();
}

TEST_F(CodeCauses, RefusedInsertsAreToldFromDuplicates) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbInsert(index, "KEY", 1, 0), 0);
  // One character past the limit of 83 that the message states.
  const std::string longKey(84, 'K');
  // The list ends at its 0, so the group holds the single pointer 5.
  const uint32_t group[] = {5, 0};
  ConsoleCapture console;
  // The duplicate answers 12, the same code as the refusals below, and differs only by its
  // silence. It has to run before them, while the captured text is still empty.
  EXPECT_EQ(VORN_dbInsert(index, "KEY", 1, 0), 12);
  EXPECT_EQ(console.text(), "") << "a pointer already stored is no fault";
  // The calls run in order while this array is initialised, so all four messages are already
  // captured when the loop starts searching.
  struct Case {
    int32_t code;
    const char *message;
  } cases[] = {
      {VORN_dbInsert(index, "KEY", 0, 0), "Invalid record pointer 0, VORN_dbInsert"},
      {VORN_dbInsert(index, longKey.c_str(), 2, 0), "Invalid key of more than 83 characters, VORN_dbInsert"},
      {VORN_dbInsertGroup(index, "", group), "Invalid empty key or no pointer list, VORN_dbInsertGroup"},
      {VORN_dbInsertGroup(index, longKey.c_str(), group), "Invalid key of more than 83 characters, VORN_dbInsertGroup"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.code, 12) << c.message;
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
  }
  // The pointers 0, 2 and 5 of the refused calls must not have reached the index.
  EXPECT_EQ(pointersOf(index, "KEY"), (std::set<uint32_t>{1}));
}

// The creation journal is written first (two writes), then the new file.
TEST_F(CodeCauses, FailedWritesOfANewFileAreNamed) {
  // Writes are counted from 0: failing from 0 stops the journal's header, while failing from 2
  // lets both journal writes through and stops the first write of the new file.
  const struct {
    int firstFailedWrite;
    const char *message;
  } cases[] = {{0, "names.idx-journal: invalid write of its header"}, {2, "Invalid write, new file"}};
  for (const auto &c : cases) {
    FaultyStreams streams;
    ConsoleCapture console;
    streams.failFrom(StreamOp::kWrite, c.firstFailedWrite);
    int32_t code = -1;
    EXPECT_EQ(open("NAMES", 'R', 'S', 1, &code), nullptr);
    EXPECT_EQ(code, 9);
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
  }
}

// Opens are counted from 0 as well, so the third one fails: the file has been made by then, and
// the code is 6 instead of the 9 of a failed creation.
TEST_F(CodeCauses, ANewFileThatCannotBeReopenedIsNamed) {
  FaultyStreams streams;
  ConsoleCapture console;
  streams.failFrom(StreamOp::kOpen, 2);  // the first open finds no file, the second makes it
  int32_t code = -1;
  EXPECT_EQ(open("NAMES", 'R', 'S', 1, &code), nullptr);
  EXPECT_EQ(code, 6);
  EXPECT_NE(console.text().find("names.idx cannot be opened for update"), std::string::npos) << console.text();
}

TEST_F(CodeCauses, FailedGrowthAndHeaderWritesAreNamed) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  // Set up after the open, so that the creation of the file succeeds and only later writes fail.
  FaultyStreams streams;
  ConsoleCapture console;
  streams.failFrom(StreamOp::kWrite, 0);
  int32_t code = 0;
  // Inserts may succeed until one needs a write, so the loop runs to the first nonzero code. Its
  // bound ends the test if none comes, and code then stays 0 and fails the check below.
  for (int n = 0; n < 2000 && code == 0; ++n) code = VORN_dbInsert(index, ("KEY" + std::to_string(n)).c_str(), 1, 0);
  EXPECT_EQ(code, 9) << "the file cannot grow";
  EXPECT_NE(console.text().find("ExtendFile"), std::string::npos) << console.text();
  // Writes still fail from here on; clearing the text makes sure the next message comes from the
  // metadata call.
  console.clear();
  EXPECT_EQ(VORN_dbSetMetadata(namesFile().c_str(), "text"), 9);
  EXPECT_NE(console.text().find("Invalid write, header block"), std::string::npos) << console.text();
}

TEST_F(CodeCauses, MemoryFailuresBehindBadHandleAreNamed) {
  std::string text = catalogueText();
  const char *blocks[] = {text.c_str(), nullptr};
  sweepAllocationFailures([&](long) {
    ConsoleCapture console;
    int32_t code = -1;
    VORN_Index *index = VORN_dbOpen("NAMES", 'R', 'S', &code, 10, 10, 10, blocks, "", 1);
    // With a handle, code takes the answer of the last call made, and the insert is skipped once
    // the cache size is refused. The close runs either way, so a failed round keeps no handle
    // open.
    if (index != nullptr) {
      code = VORN_dbSetInsertCacheSize(index, 100);
      if (code == 0) code = VORN_dbInsert(index, "KEY", 1, 0);
      VORN_dbClose(&index);
    }
    // This leaves only the current round of the sweep. Rounds that succeed or answer another code
    // are not checked for a message.
    if (code != 13) return;
    EXPECT_NE(console.text().find("No memory for"), std::string::npos) << console.text();
  });
}

}  // namespace
}  // namespace vorn::testing
