// Runs that fail, are killed or meet a damaged index: the previous index
// and output files stay as they were, no temporary file is left behind
// once a later run has started, and the fault is reported once with its
// file and cause.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Makes runs of the vorn command fail and compares the files in a temporary folder with what they
// were before. Most tests first make a good index or output, then provoke one fault: a missing
// input, a file size limit, a signal, a damaged page or a denied permission. They then check the
// exit status, the message, the bytes of the earlier files and that no temporary file remains.
// Helpers build the index people.vix or set up a link run on the example's files.
const std::string kExample = VORN_SOURCE_DIR "/examples/link/";

// Lines "K0000001" ... of count distinct keys.
std::string keyLines(long count) {
  std::string lines;
  char line[32];
  for (long n = 1; n <= count; ++n) {
    std::snprintf(line, sizeof line, "K%07ld\n", n);
    lines += line;
  }
  return lines;
}

// The names below folder (and its folders) of temporary files.
std::vector<std::string> temporaries(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) names.push_back(entry.path().string());
  return names;
}

class FailedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    // The folder work is not made here; the first good build has to create it.
    dir.write("people.xrf", "FILE work/people.vix\nINDEX 1 NAME\n");
    dir.write("few.txt", keyLines(3));
  }
  VornRun vorn(const std::vector<std::string> &arguments) { return runVorn(dir.path(), arguments); }
  // A failed ASSERT leaves this helper but not the test that called it, which goes on without the
  // index.
  void buildNames(const std::string &file) {
    VornRun run = vorn({"index", "build", "people.xrf", "NAME", "--key", "1-8", file});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::string index() const { return readFile(dir.file("work/people.vix")); }
  // A link configuration over the example's files, with its own input.
  void linkConfig() {
    std::string text = readFile(kExample + "link.conf");
    for (const char *name : {"link.stn", "link.dct", "link.rules", "reference.txt", "truth.txt"}) {
      // The quotes are part of what is searched for, so that just the whole quoted name is
      // replaced. The run starts in the temporary folder, where these files are not. Each name
      // must occur in link.conf, as replace throws when find has found nothing.
      std::string quoted = std::string("\"") + name + "\"";
      text.replace(text.find(quoted), quoted.size(), "\"" + kExample + name + "\"");
    }
    dir.write("link.conf", text);
    std::string input = "\"input.txt\"";
    // This changes text itself, so link.conf has to be written before it. The two configurations
    // differ in their input alone and share their output files.
    dir.write("missing.conf", text.replace(text.find(input), input.size(), "\"missing.txt\""));
    dir.write("link.xrf", readFile(kExample + "link.xrf"));
    std::string records = readFile(kExample + "input.txt");
    size_t tenth = 0;
    // Steps past ten line breaks and ends at the start of the eleventh line, so the copy below
    // holds ten whole records. The example's input must have at least that many.
    for (int line = 0; line < 10; ++line) tenth = records.find('\n', tenth) + 1;
    dir.write("input.txt", records.substr(0, tenth));
  }

  TempDir dir;
};

TEST_F(FailedRunTest, LeavesThePreviousFilesAsTheyWere) {
  linkConfig();
  struct Case {
    std::vector<std::string> good, bad;
    // These are written by the good run and are also the targets of the bad one.
    std::vector<std::string> files;  // as the good run left them
  } cases[] = {
      {{"index", "build", "people.xrf", "NAME", "--key", "1-8", "few.txt"},
       {"index", "build", "people.xrf", "NAME", "--key", "1-8", "--type", "Z", "--length", "L", "few.txt"},
       {"work/people.vix"}},
      {{"link", "link.conf"}, {"link", "missing.conf"}, {"work/links.txt", "work/link.vix"}},
      {{"standardize", kExample + "link.stn", "-i", "input.txt", "-o", "std.txt"},
       {"standardize", kExample + "link.stn", "-i", "missing.txt", "-o", "std.txt"},
       {"std.txt"}},
  };
  for (const Case &c : cases) {
    VornRun run = vorn(c.good);
    ASSERT_EQ(run.status, 0) << c.good[0] << ": " << run.err;
    std::vector<std::string> before;
    for (const std::string &file : c.files) before.push_back(readFile(dir.file(file)));
    // Were the first file empty, finding it unchanged would show nothing.
    ASSERT_FALSE(before[0].empty()) << c.files[0];
    run = vorn(c.bad);
    EXPECT_EQ(run.status, 1) << c.bad[0] << ": " << run.err;
    // Comparing inside EXPECT_TRUE keeps a failure from printing whole index files.
    for (size_t f = 0; f < c.files.size(); ++f) EXPECT_TRUE(readFile(dir.file(c.files[f])) == before[f]) << c.files[f];
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>()) << c.bad[0];
  }
}

// A file size limit stands in for a full disk.
TEST_F(FailedRunTest, AFullDiskFailsTheRunAndKeepsThePreviousFiles) {
  linkConfig();
  ASSERT_EQ(vorn({"link", "link.conf"}).status, 0);
  std::string stn = kExample + "link.stn";
  // The good runs have no size limit, so there are complete files to lose.
  ASSERT_EQ(vorn({"standardize", stn, "-i", "input.txt", "-o", "std.txt"}).status, 0);
  std::vector<std::string> files = {"work/links.txt", "work/link.vix", "std.txt"};
  std::vector<std::string> before;
  for (const std::string &file : files) before.push_back(readFile(dir.file(file)));
  // 20,000 lines of 9 bytes are 180,000 bytes, well over the limit of 100,000 set for the runs
  // below.
  dir.write("many.txt", keyLines(20000));
  // Puts the index file of the link run under another description, so that a build has to copy an
  // existing file first. The expected message shows it failing at that copy.
  dir.write("many.xrf", "FILE work/link.vix\nINDEX 1 NAMEYEAR\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"link", "link.conf"}, "vorn: work/link.vix: cannot write: File too large\n"},
      {{"index", "build", "many.xrf", "NAMEYEAR", "--key", "1-8", "many.txt"},
       "vorn: work/link.vix: cannot write its copy work/link.vix.tmp-"},
      {{"index", "build", "people.xrf", "NAME", "--key", "1-8", "many.txt"},
       "vorn: work/people.vix: cannot write: File too large\n"},
      {{"standardize", stn, "-i", "many.txt", "-o", "std.txt"}, "vorn: std.txt: cannot write: File too large\n"},
  };
  for (const Case &c : cases) {
    // The last argument limits the size of the files that the run may write; going over it gives
    // the system's error "File too large".
    VornRun run = runVorn(dir.path(), c.arguments, "", 100000);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    for (size_t f = 0; f < files.size(); ++f) EXPECT_TRUE(readFile(dir.file(files[f])) == before[f]) << files[f];
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>());
  }
  // No good build of people.vix came first in this test, so it is not among the files compared
  // above.
  EXPECT_NE(access(dir.file("work/people.vix").c_str(), F_OK), 0) << "a failed first build leaves no file";
}

TEST_F(FailedRunTest, AKilledBuildLeavesThePreviousIndexUsable) {
  buildNames("few.txt");
  std::string before = index();
  // Enough keys for the build to be still running when its temporary file is noticed.
  dir.write("many.txt", keyLines(200000));
  // SIGKILL comes last because it leaves its temporary file behind: before another round, that
  // file could end the wait at once, before the new build had made its own.
  for (int signal : {SIGTERM, SIGKILL}) {
    int process = startVorn(dir.path(), {"index", "build", "people.xrf", "NAME", "--key", "1-8", "many.txt"});
    auto start = std::chrono::steady_clock::now();
    // Waits until the build has begun to write, so the signal strikes in the middle of it. The 30
    // seconds keep a build that makes no temporary file from hanging the test.
    while (temporaries(dir.path()).empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The names are taken before the signal, as the file is gone after SIGTERM.
    std::vector<std::string> made = temporaries(dir.path());
    kill(process, signal);
    // 143 for SIGTERM and 137 for SIGKILL. Another status means that the build finished first, and
    // the checks below would prove nothing.
    ASSERT_EQ(waitVorn(process), 128 + signal) << "the build ended before the signal";
    ASSERT_EQ(made.size(), 1u);
    // The process number in the name keeps builds that run at the same time from sharing a
    // temporary file.
    EXPECT_NE(made[0].find("/work/people.vix.tmp-" + std::to_string(process) + "-"), std::string::npos) << made[0];
    EXPECT_TRUE(index() == before) << signal;
    EXPECT_EQ(vorn({"index", "query", "people.xrf", "NAME", "K0000002"}).out, "2\n") << signal;
    // A process can act on SIGTERM and remove its file, but SIGKILL cannot be caught, so the file
    // must be there after SIGKILL and gone after SIGTERM.
    EXPECT_EQ(access(made[0].c_str(), F_OK) == 0, signal == SIGKILL) << signal;
  }
  // The next run removes what the killed one left.
  buildNames("few.txt");
  EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>());
}

TEST_F(FailedRunTest, TwoBuildsAtOnceLeaveOneWholeIndex) {
  dir.write("many.txt", keyLines(50000));
  std::vector<std::string> build = {"index", "build", "people.xrf", "NAME", "--key", "1-8", "many.txt"};
  int first = startVorn(dir.path(), build);
  int second = startVorn(dir.path(), build);
  EXPECT_EQ(waitVorn(first), 0);
  EXPECT_EQ(waitVorn(second), 0);
  // Both builds read the same keys, so it does not matter which one finishes last. Asking for the
  // first and the last key shows that the index is whole.
  EXPECT_EQ(vorn({"index", "query", "people.xrf", "NAME", "K0000001 / K0050000"}).out, "1\n50000\n");
  EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>());
}

TEST_F(FailedRunTest, AnIndexFileIsAsSmallAsItsLastBuild) {
  dir.write("many.txt", keyLines(50000));
  buildNames("many.txt");
  size_t large = index().size();
  // Sets a mode before the rebuild, to see that the new file takes it over from the one it
  // replaces.
  chmod(dir.file("work/people.vix").c_str(), 0600);
  buildNames("few.txt");
  // Three keys in place of 50,000: a build that reused the old file without shortening it would
  // fail here.
  EXPECT_LT(index().size() * 10, large);
  struct stat status;
  ASSERT_EQ(stat(dir.file("work/people.vix").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(vorn({"index", "query", "people.xrf", "NAME", "K0000003"}).out, "3\n");
}

// A key of 150 pointers is a bitmap over several pages: damage the last.
TEST_F(FailedRunTest, ADamagedIndexIsReportedOnceAndFails) {
  std::string lines;
  // Every 200th of 30,000 lines holds the key, which makes the 150 pointers; the rest are empty.
  for (long n = 1; n <= 30000; ++n) lines += n % 200 == 0 ? "BITS\n" : "\n";
  dir.write("bits.txt", lines);
  buildNames("bits.txt");
  std::string file = index();
  size_t lastBitmap = 0;
  // Walks the file in pages of 1,024 bytes from offset 2048 and keeps the last whole page whose
  // byte 15 marks it as part of a bitmap.
  for (size_t page = 2048; page + 1024 <= file.size(); page += 1024)
    if (file[page + 15] == 4) lastBitmap = page;
  ASSERT_GT(lastBitmap, 0u);
  // An exclusive or with a value other than 0 changes the byte whatever it was.
  file[lastBitmap] = static_cast<char>(file[lastBitmap] ^ 0x55);
  dir.write("work/people.vix", file);

  VornRun run = vorn({"index", "query", "people.xrf", "NAME", "BITS"});
  EXPECT_EQ(run.status, 1);
  // The earlier pages of the bitmap are intact, yet none of their pointers may be printed before
  // the damage is met.
  EXPECT_EQ(run.out, "");
  // rfind from position 0 can match at the start alone, so the message must begin with this text.
  EXPECT_EQ(run.err.rfind("vorn: work/people.vix: the index file is damaged (the library says: ", 0), 0u) << run.err;
  // The first line break is also the last character, so the fault is reported in a single line.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

TEST_F(FailedRunTest, SystemErrorsNameTheirCauseAndPath) {
  // A plain file used as if it were a folder makes the system answer "Not a directory", which
  // holds for the superuser too.
  dir.write("file", "not a folder\n");
  dir.write("file.xrf", "FILE file/people.vix\nINDEX 1 NAME\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"index", "query", "people.xrf", "NAME", "K1"},
       "vorn: work/people.vix: cannot open: No such file or directory; index NAME has not been built yet"},
      {{"index", "build", "file.xrf", "NAME", "--key", "1-8", "few.txt"},
       "vorn: file/people.vix: cannot replace it: Not a directory\n"},
      {{"index", "query", "file.xrf", "NAME", "K1"}, "vorn: file/people.vix: cannot open: Not a directory\n"},
      {{"standardize", kExample + "link.stn", "-i", "few.txt", "-o", "file/out.txt"},
       "vorn: file/out.txt: cannot open for writing: Not a directory\n"},
  };
  for (const Case &c : cases) {
    VornRun run = vorn(c.arguments);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// Permissions do not stop the superuser: these run only for other users.
TEST_F(FailedRunTest, PermissionDeniedNamesThePath) {
  if (geteuid() == 0) GTEST_SKIP() << "run as the superuser";
  buildNames("few.txt");
  // Without write permission on the folder no file can be created in it, whatever the mode of the
  // index itself.
  chmod(dir.file("work").c_str(), 0555);
  VornRun run = vorn({"index", "build", "people.xrf", "NAME", "--key", "1-8", "few.txt"});
  EXPECT_NE(run.err.find("vorn: work/people.vix: cannot open: Permission denied\n"), std::string::npos) << run.err;
  // The folder has to be writable again before the files in it can be removed.
  chmod(dir.file("work").c_str(), 0755);
  // Now the folder is open and the index itself cannot be read, so the query meets the same error
  // by another way.
  chmod(dir.file("work/people.vix").c_str(), 0);
  run = vorn({"index", "query", "people.xrf", "NAME", "K1"});
  EXPECT_NE(run.err.find("vorn: work/people.vix: cannot open: Permission denied\n"), std::string::npos) << run.err;
}

TEST_F(FailedRunTest, ADeviceIsWrittenInPlace) {
  VornRun run = vorn({"standardize", kExample + "link.stn", "-i", "few.txt", "-o", "/dev/null"});
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat status;
  ASSERT_EQ(stat("/dev/null", &status), 0);
  // Renaming a finished temporary file over /dev/null would put a regular file in its place; it
  // must still be a character device.
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

}  // namespace
}  // namespace vorn::testing
