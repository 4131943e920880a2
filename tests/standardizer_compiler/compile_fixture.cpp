// The compile fixture.
#include "compile_fixture.h"

#include <unistd.h>

#include <climits>

namespace vorn::testing {

void CompileTest::SetUp() {
  char buffer[PATH_MAX];
  ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
  previousDirectory_ = buffer;
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ASSERT_EQ(VORN_mkInit(&context), 0);
}

void CompileTest::TearDown() {
  closeHandle();
  VORN_mkClose(context);
  EXPECT_EQ(chdir(previousDirectory_.c_str()), 0);
}

int16_t CompileTest::compile(const std::string &spec) {
  closeHandle();
  capture.clear();
  write("spec.txt", spec);
  return VORN_asStanComp("spec.txt", &stan, context, &keyLength);
}

void CompileTest::closeHandle() {
  if (stan != nullptr) {
    EXPECT_EQ(VORN_asCloseStan(stan), 0);
  }
  stan = nullptr;
}

}  // namespace vorn::testing
