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
  // Writes the classification, pattern and dictionary files of a process
  // named name (extensions in the case of its last letter).  The pattern
  // text follows a header line.
  void writeProcess(const std::string &name, const std::string &patterns = "",
                    const std::string &dictionary = kDictionary,
                    const std::string &classes = kClasses);

  static constexpr const char *kDictionary = "SN C 10 S\nST C 4 S\nHN N 6 Z\n";
  static constexpr const char *kClasses = "STREET ST T\nAVENUE AVE T\nNORTH N D\n";
  const std::string &console() const { return capture.text(); }
  void closeHandle();
  // Compiles one process "Addr" (fields SN, ST, HN) with the pattern text.
  int16_t compilePatterns(const std::string &patterns, const std::string &spec = "");
  const Pattern &pattern(int index) const { return *stan->patterns[0][index]; }
  const PatternAction &action(int patternIndex, int actionIndex = 0) const;
  // Standardizes the first record of the handle's input; the code of
  // VORN_asProcStan.
  int32_t processFirstRecord();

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
