// Damaged and random input: specification and pattern files made of
// random pieces of their languages compile to a result and close cleanly
// (the sanitizer build finds any read outside a buffer).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "compile_fixture.h"

namespace vorn::testing {
namespace {

// Mixes whole operands with halves of them, such as a lone quote or an open bracket, so that lines
// often stop in the middle of a construct. The last two pieces are a byte outside ASCII and a
// control character.
const std::vector<std::string> kPatternPieces = {
    "|",  "*",   "**",      "!",    "#",  "%",    "%-",    "n",       "$",       "&",    "+",
    "(",  ")",   ":",       "{",    "}",  "=",    "[",     "]",       "\"",      "A",    "T",
    "?",  "^",   "0",       "1",    "3",  "12",   "40",    "@",       "~",       " ",    "-",
    "A=", "T=",  "LEN",     "PICT", "{}", "{SN}", "(1:3)", "(-2:-1)", "(n)",     "\\",   ";",
    "\t", "Var", "\"nnc\"", "&&",   "<=", "!=",   "%2n",   "@v.txt",  "\"ST\",", "\xC9", "\x01"};

// Most commands carry a trailing space, but EXIT and RETURN do not, so the next piece runs
// straight into them. The names t.tbl and Sub can be resolved in some files and not in others.
const std::vector<std::string> kActionPieces = {
    "COPY ",      "COPY_A ", "COPY_S ", "COPY_C ", "MOVE ", "CONCAT ",  "PREFIX_A ", "CONVERT ",
    "CONVERT_P ", "RETYPE ", "EXIT",    "RETURN",  "CALL ", "SOUNDEX ", "[1]",       "[2]",
    "[9]",        "{SN}",    "{ST}",    "{Addr}",  "Var",   "len",      "\"x\"",     "@t.tbl",
    "TKN",        "TEMP",    " A",      " B",      "(1:2)", "(n)",      "Sub",       " ",
    "\"",         "[",       "{",       "@",       "0",     "+"};

// Section marks are drawn one at a time, so a subroutine or post section may be opened without a
// close, closed without an opening, or nested.
const std::vector<std::string> kLinePieces = {"\\SUB Sub",  "\\END_SUB", "\\POST_START",
                                              "\\POST_END", "; comment", ""};

// Joins between 1 and most pieces with nothing between them, so neighbours can form a new token:
// two "*" pieces give "**". The list must not be empty, because size() - 1 would wrap around to a
// huge bound.
std::string randomLine(std::mt19937 &random, const std::vector<std::string> &pieces, int most) {
  std::string line;
  int count = std::uniform_int_distribution<int>(1, most)(random);
  for (int i = 0; i < count; ++i) {
    line += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
  }
  return line;
}

// Lines are drawn independently of each other, so actions may come before any pattern and a
// pattern may have no actions.
std::string randomPatternFile(std::mt19937 &random) {
  std::string file = ";; random\n";
  int lines = std::uniform_int_distribution<int>(1, 12)(random);
  for (int i = 0; i < lines; ++i) {
    // Of ten equally likely values, 0 to 3 give a pattern line, 4 to 8 an action line and 9 a
    // section mark, comment or empty line.
    int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind < 4) {
      file += randomLine(random, kPatternPieces, 12);
    } else if (kind < 9) {
      file += randomLine(random, kActionPieces, 5);
    } else {
      file += randomLine(random, kLinePieces, 1);
    }
    file += "\n";
  }
  return file;
}

const std::vector<std::string> kOperands = {"A",
                                            "T",
                                            "?",
                                            "^",
                                            "*T",
                                            "**",
                                            "+",
                                            "&",
                                            "!T",
                                            "3",
                                            "-2",
                                            "(1:2)",
                                            "{SN}",
                                            "$",
                                            "n",
                                            "^=1,2",
                                            "T=\"ST\"",
                                            "?[{} LEN > 2]",
                                            "[{SN} = \"X\"]",
                                            "\\-",
                                            "<",
                                            ">",
                                            "@",
                                            "~",
                                            "*?",
                                            "**(1:2)",
                                            "^(n)",
                                            "T=A=\"ST\"",
                                            "?=@v.txt",
                                            "[Var = \"A\" | Var = \"B\"]"};
// Three of the eight entries are empty, so plain patterns are the most frequent. The last entry
// ends in its own bar, which makes the operand drawn after it the second one of the pattern.
const std::vector<std::string> kStarts = {"", "", "", "#", "%2", "%-1", "*", "%1n%1 | "};
// Some actions name operand 2, which a pattern of a single operand does not have, so this list
// also contributes files that are refused.
const std::vector<std::string> kActions = {
    "COPY [1] {SN}",  "CONCAT [1] Var",         "COPY_S [1](n) {ST}", "RETYPE [1] A",
    "EXIT",           "CONVERT [1] @t.tbl TKN", "MOVE Var {HN}",      "CALL Sub",
    "COPY_A [1] Var", "PREFIX [2] {SN}",        "COPY [1](-c) Var",   "RETYPE [1] 0 \"X\" Var",
    "COPY {SN} {ST}", "CONVERT Var \"Y\""};

// A pattern file of plausible lines: most compile, some do not.
std::string plausiblePatternFile(std::mt19937 &random) {
  // Captures the generator by reference, so each pick moves the caller's sequence on and
  // successive files differ.
  auto pick = [&random](const std::vector<std::string> &from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  // The opening pattern stores into Var, so the actions and conditions drawn later can refer to
  // it.
  std::string file = ";; plausible\nT\nCOPY [1] Var\n";
  int patterns = std::uniform_int_distribution<int>(1, 6)(random);
  for (int i = 0; i < patterns; ++i) {
    // Start and operand are joined without a space, so "%2" followed by "3" reads "%23" and "*"
    // followed by "**" gives three stars. With the loop below, a line holds 1 to 4 drawn operands.
    std::string line = pick(kStarts) + pick(kOperands);
    int operands = std::uniform_int_distribution<int>(0, 3)(random);
    for (int k = 0; k < operands; ++k) line += " | " + pick(kOperands);
    file += line + "\n";
    int actions = std::uniform_int_distribution<int>(1, 3)(random);
    for (int a = 0; a < actions; ++a) file += pick(kActions) + "\n";
  }
  // Sub is appended to every file, so a drawn CALL Sub has a target. Its pattern has two operands,
  // which COPY [2] needs.
  return file + "\\SUB Sub\nT | ?\nCOPY [2] {SN}\nRETURN\n\\END_SUB\n";
}

using RandomInput = CompileTest;

// Checks the structure of whatever compiles: known instructions, addresses within the program, and
// an address exactly where the table gives one.
TEST_F(RandomInput, PlausiblePatternFilesGiveWellFormedPrograms) {
  write("t.tbl", "AVENUE AVE\n");
  write("v.txt", "X\n");
  // A fixed seed repeats the same sequence of draws in each run, and a failed assertion prints the
  // file, so a failure can be reproduced by itself.
  std::mt19937 random(7);
  int compiled = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string file = plausiblePatternFile(random);
    int16_t result = compilePatterns(file);
    ASSERT_TRUE(result == 0 || result == 1) << file;
    // A refused file is a valid outcome here, and there is no program to examine after it.
    if (result != 0) continue;
    ++compiled;
    const CompiledPrograms *programs = stan->programs;
    for (int a = 0; a < programs->instructionCount[0]; ++a) {
      int16_t instruction = programs->instructionArray[0][a];
      int32_t fail = programs->failAddressArray[0][a];
      // The bound lets an address equal the count, one past the last step. For a program of 8
      // steps, addresses up to 8 pass.
      ASSERT_LE(fail, programs->instructionCount[0]) << file;
      ASSERT_NE(instructionProperties(instruction), 0) << instruction << "\n" << file;
      ASSERT_EQ(fail != 0, instructionHas(instruction, kHasFailAddress))
          << instruction << "\n" << file;
    }
  }
  // Without this floor the test could pass with every file refused and nothing examined. It asks
  // for more than a fifth of the 1500 rounds.
  EXPECT_GT(compiled, 300);
}

// Most of the work here is in surviving the input, so the test sets no minimum of compiled files
// and checks only the result code and the upper bound of the fail addresses.
TEST_F(RandomInput, PatternFilesNeverBreakTheCompile) {
  write("t.tbl", "AVENUE AVE\n");
  write("v.txt", "X\n");
  std::mt19937 random(20261222);
  for (int round = 0; round < 1500; ++round) {
    std::string file = randomPatternFile(random);
    int16_t result = compilePatterns(file);
    ASSERT_TRUE(result == 0 || result == 1) << file;
    if (result == 0) {
      const CompiledPrograms *programs = stan->programs;
      for (int a = 0; a < programs->instructionCount[0]; ++a) {
        // Allows the same range as the test above, up to and including the count itself.
        ASSERT_LT(programs->failAddressArray[0][a], programs->instructionCount[0] + 1) << file;
      }
    }
  }
}

// Pieces that end in a space stay separate words, while quotes, brackets and "-" attach to what
// follows. RECORD and LINE are listed twice and so are drawn twice as often. The numbers run up to
// 99999 to try large widths and positions.
const std::vector<std::string> kSpecPieces = {"STANDARDIZE Addr ",
                                              "RECORD ",
                                              "TYPE ",
                                              "DELIMITER ",
                                              "ITEM ",
                                              "LINE ",
                                              "RECORD ",
                                              "COMMA ",
                                              "MOVE ",
                                              "AUXOUTFILE aux.txt ",
                                              "SEPLIST ",
                                              "\"",
                                              "(",
                                              ")",
                                              "-",
                                              "1 ",
                                              "30 ",
                                              "1024 ",
                                              "99999 ",
                                              "LINE ",
                                              "NEWLINE ",
                                              "\"X\" ",
                                              "{SN} ",
                                              "ORIGINAL_RECORD ",
                                              "KEYORDER ",
                                              "PROCESSORDER ",
                                              "PROCESSFILE ",
                                              "Addr ",
                                              ";",
                                              "\t",
                                              "x "};

TEST_F(RandomInput, SpecificationFilesNeverBreakTheCompile) {
  // Supplies the patterns for Addr, so a specification that happens to be well formed can compile
  // through to a result of 0.
  writeProcess("Addr", "T\nCOPY [1] {SN}\n");
  std::mt19937 random(1225);
  for (int round = 0; round < 1500; ++round) {
    std::string spec;
    int lines = std::uniform_int_distribution<int>(1, 8)(random);
    for (int i = 0; i < lines; ++i) spec += randomLine(random, kSpecPieces, 10) + "\n";
    int16_t result = compile(spec);
    ASSERT_TRUE(result == 0 || result == 1) << spec;
    // Formats are numbered from 1, so the last index is formatCount itself. Testing the result in
    // the loop condition keeps a failed compile from having its formats read.
    for (int i = 1; result == 0 && i <= stan->formatCount; ++i) {
      EXPECT_GE(stan->formats[i].slotWidth, 0) << spec;
    }
  }
}

}  // namespace
}  // namespace vorn::testing
