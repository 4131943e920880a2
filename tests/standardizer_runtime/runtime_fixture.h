// A standardizer handle built by hand for the runtime's tests: one process
// over a small address dictionary and classification table, with pattern
// records, actions and a program that each test writes itself.
#ifndef VORN_TESTS_STANDARDIZER_RUNTIME_FIXTURE_H
#define VORN_TESTS_STANDARDIZER_RUNTIME_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "standardizer/compiler/stan_handle.h"
#include "support/temp_dir.h"
#include "vorn/standardizer.h"

namespace vorn::testing {

// The address dictionary: house number, direction, street name and type,
// unit type and number, and a SOUNDEX field.
extern const char kAddressDictionary[];

// One instruction of a hand-written program and its fail address.
struct Ins {
  int16_t instruction;
  int32_t fail = 0;
};

class RuntimeFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A further process over the whole record, sharing process 0's input
  // layout, with its own dictionary and classification table.
  void addProcess(int process, const char *dictName, const char *dictionary, const char *classes);
  // Gives a process count pattern records (and the empty one after them).
  Pattern *makePatterns(int count, int process = 0);
  // Appends an action to pattern's list and returns it.
  PatternAction *addAction(int pattern, int16_t command, int process = 0);
  PostAction *addPostAction(int16_t command);
  // Gives process the program, its fail targets and the filter of the
  // class summaries set so far.
  void setProgram(const std::vector<Ins> &program, int process = 0);
  // Defines a user variable and returns its value slot.
  char *defineVariable(const char *name);

  // Clears the match key and runs the program over text.
  int32_t run(const char *text);
  // A field of the match key, blanks at both ends removed.
  std::string field(const char *name);
  // Class and value of token position of process 0's token table.
  std::string tokenValue(int position);
  char tokenClass(int position);

  TempDir dir_;
  VORN_MatchKeyContext *context_ = nullptr;
  StanHandle *stan_ = nullptr;
};

}  // namespace vorn::testing

#endif
