// A standardizer that reads one file after another with one compile: the
// records of each pass, the compile's messages, TEST, and a file that
// cannot be opened.
#include "pipeline/standardize/standardizer.h"

#include <gtest/gtest.h>

#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "support/console.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

const std::string kNames = VORN_SOURCE_DIR "/examples/standardize/";

// What a pass gives: each record's number, key string and record as read.
std::vector<std::string> readPass(Standardizer &standardizer) {
  std::vector<std::string> records;
  // next() moves to a record before its number and text are read, so the loop drains the whole
  // pass; the caller must have a file set and unread.
  while (standardizer.next())
    records.push_back(std::to_string(standardizer.recordNumber()) + ":" + standardizer.recordText());
  return records;
}

// The search resumes one character after the last match began, so overlapping matches count: "aa"
// occurs twice in "aaa".
size_t countOf(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Member order matters: the session is constructed first and destroyed last, and dir must exist
// before first and second, whose initializers write into it.
class StandardizerPasses : public ::testing::Test {
 protected:
  // A copy of the name standardizer in the test's folder, with extra lines.
  std::string specWith(const std::string &extra) {
    for (const char *name : {"usname.cls", "usname.pat", "usname.dct"})
      dir.write(name, vorn::testing::readFile(kNames + name));
    // The extra lines go after the shipped text and must bring their own line end, as "TEST 2\n"
    // does.
    return dir.write("usname.stn", vorn::testing::readFile(kNames + "usname.stn") + extra);
  }

  LibrarySession session;
  vorn::testing::TempDir dir;
  std::string first = dir.write("first.txt", "JOHN SMITH\nSmith, Mary\nDR PETER A JONES JR\n");
  std::string second = dir.write("second.txt", "  JANE    DOE\nROBERT BROWN\n");
};

TEST_F(StandardizerPasses, EachFileReadsAsWithACompileOfItsOwn) {
  SpecFile spec(kNames + "usname.stn");
  // The capture must start before the constructor below, or the compile's messages would be
  // missed.
  vorn::testing::ConsoleCapture console;
  Standardizer once(spec, readingFile(first));
  std::string compileMessages = console.text();
  // Without this, the later comparison of console texts could pass on two empty strings.
  ASSERT_NE(compileMessages, "");
  std::vector<std::string> firstPass = readPass(once);
  once.readNext(second);
  std::vector<std::string> secondPass = readPass(once);
  // Unchanged text shows that neither the second compile nor its messages happened. This has to be
  // checked before the next standardizer is made, because that one compiles for itself.
  EXPECT_EQ(console.text(), compileMessages) << "compiled once";

  Standardizer alone(spec, readingFile(second));
  EXPECT_EQ(secondPass, readPass(alone));
  ASSERT_EQ(secondPass.size(), 2u);
  // readPass puts the number before a colon, so a count running on from the three records of the
  // first file would give "4:" here.
  EXPECT_EQ(secondPass[0].substr(0, 2), "1:") << "the numbers start again";
  Standardizer firstAlone(spec, readingFile(first));
  EXPECT_EQ(firstPass, readPass(firstAlone));
  once.readNext(first);
  EXPECT_EQ(readPass(once), firstPass) << "a file read again reads from its start";
}

TEST_F(StandardizerPasses, TestCountsTheRecordsOfEachPass) {
  vorn::testing::ConsoleCapture console;
  Standardizer standardizer(SpecFile(specWith("TEST 2\n")), readingFile(first));
  // The first file has three records, so the limit of 2 is what stops this pass.
  EXPECT_EQ(readPass(standardizer).size(), 2u);
  standardizer.readNext(second);
  // The second file has just two records; both arrive only if the count of TEST starts again. A
  // count carried over would already be used up.
  EXPECT_EQ(readPass(standardizer).size(), 2u);
  EXPECT_EQ(countOf(console.text(), "== TEST"), 2u) << console.text();
}

TEST_F(StandardizerPasses, AFileThatCannotBeOpenedIsNamed) {
  Standardizer standardizer(SpecFile(kNames + "usname.stn"), readingFile(first));
  readPass(standardizer);
  // ADD_FAILURE marks the test as failed when nothing is thrown, and the catch block checks the
  // kind and the full message, which starts with the path.
  try {
    standardizer.readNext(dir.file("missing.txt"));
    ADD_FAILURE() << "no fault";
  } catch (const Error &error) {
    EXPECT_EQ(error.kind(), Error::kBadInput);
    EXPECT_EQ(std::string(error.what()), dir.file("missing.txt") + ": cannot open: No such file or directory");
  }
  standardizer.readNext(second);
  EXPECT_EQ(readPass(standardizer).size(), 2u) << "the standardizer still reads";
}

}  // namespace
}  // namespace vorn::pipeline
