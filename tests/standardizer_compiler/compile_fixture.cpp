// The compile fixture.
#include "compile_fixture.h"

#include <unistd.h>

#include <climits>

namespace vorn::testing {

// The old directory is read before the chdir, because afterwards getcwd would give the test's own
// folder and TearDown could not go back.
void CompileTest::SetUp() {
  char buffer[PATH_MAX];
  ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
  previousDirectory_ = buffer;
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ASSERT_EQ(VORN_mkInit(&context), 0);
}

// The handle goes before the context it was compiled with, and the process leaves the folder while
// dir still exists.
void CompileTest::TearDown() {
  closeHandle();
  VORN_mkClose(context);
  EXPECT_EQ(chdir(previousDirectory_.c_str()), 0);
}

// Closing the old handle and clearing the console let one test compile several times, each check
// seeing the last compile only. After a failed compile stan may still be set, and tests read its
// error counts.
int16_t CompileTest::compile(const std::string &spec) {
  closeHandle();
  capture.clear();
  write("spec.txt", spec);
  return VORN_asStanComp("spec.txt", &stan, context, &keyLength);
}

void CompileTest::writeProcess(const std::string &name, const std::string &patterns,
                               const std::string &dictionary, const std::string &classes) {
  // Only letters count: "rules/street" ends in t and gets .pat, "ST2" would get .PAT, and a name
  // without letters keeps lower case.
  char last = 'a';
  for (char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) last = c;
  }
  bool upper = last >= 'A' && last <= 'Z';
  write(name + (upper ? ".CLS" : ".cls"), classes);
  write(name + (upper ? ".PAT" : ".pat"), ";; patterns\n" + patterns);
  write(name + (upper ? ".DCT" : ".dct"), dictionary);
}

int16_t CompileTest::compilePatterns(const std::string &patterns, const std::string &spec) {
  writeProcess("Addr", patterns);
  return compile("RECORD 80\nSTANDARDIZE Addr\n" + spec);
}

// Walks the action list of process 0; actionIndex must be below the number of actions of that
// pattern.
const PatternAction &CompileTest::action(int patternIndex, int actionIndex) const {
  const PatternAction *action = stan->patternActions[0][patternIndex];
  for (int i = 0; i < actionIndex; ++i) action = action->next;
  return *action;
}

int32_t CompileTest::processFirstRecord() {
  char record[VORN_AS_RECORD_SIZE + 1] = {};
  std::string keys(VORN_AS_KEYS_SIZE, '\0');
  std::string aux(VORN_AS_AUX_SIZE, '\0');
  std::string raw(VORN_AS_RAW_SIZE, '\0');
  int16_t firstCall = 1;
  return VORN_asProcStan(stan, record, keys.data(), aux.data(), &firstCall, raw.data());
}

// Resetting stan to null keeps TearDown from closing a handle a second time.
void CompileTest::closeHandle() {
  if (stan != nullptr) {
    EXPECT_EQ(VORN_asCloseStan(stan), 0);
  }
  stan = nullptr;
}

}  // namespace vorn::testing
