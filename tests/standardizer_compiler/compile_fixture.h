// A fixture for compiling standardizer specifications in a fresh folder:
// the folder is the current directory while a test runs, so that the
// companion files that a specification names are found there.
#ifndef VORN_TESTS_STANDARDIZER_COMPILER_COMPILE_FIXTURE_H
#define VORN_TESTS_STANDARDIZER_COMPILER_COMPILE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "standardizer/compiler/stan_handle.h"
#include "support/console.h"
#include "support/temp_dir.h"
#include "vorn/matchkey.h"
#include "vorn/standardizer.h"

namespace vorn::testing {

class CompileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes spec as "spec.txt" and compiles it into stan.
  int16_t compile(const std::string &spec);
  void write(const std::string &name, const std::string &content) { dir.write(name, content); }
  const std::string &console() const { return capture.text(); }
  void closeHandle();

  TempDir dir;
  ConsoleCapture capture;
  VORN_MatchKeyContext *context = nullptr;
  VORN_StanHandle *stan = nullptr;
  int16_t keyLength = 0;

 private:
  std::string previousDirectory_;
};

}  // namespace vorn::testing

#endif
