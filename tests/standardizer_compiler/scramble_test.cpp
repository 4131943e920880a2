// Scrambled pattern files: the scrambling routines and a scrambled file
// compiling exactly like its plain form.
#include "standardizer/compiler/scramble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compile_fixture.h"

namespace vorn::testing {
namespace {

// The tab and the codes 32 to 255 make 225 characters, which is the longest length tried below.
// Zero, line feed and carriage return are left out, so one that turns up in scrambled text can
// only come from the scrambling.
std::string everyCharacter() {
  std::string text = "\t";
  for (int c = 32; c < 256; ++c) text += static_cast<char>(c);
  return text;
}

TEST(Scramble, EveryTypeIsUndone) {
  for (int type : {kScramblePrefix, kScrambleShift, kScrambleKey}) {
    for (size_t length : {0u, 1u, 4u, 5u, 6u, 23u, 225u}) {
      std::string plain = everyCharacter().substr(0, length);
      char buffer[512] = {};
      std::memcpy(buffer, plain.data(), plain.size());
      // Scrambling works in place and returns the resulting length. That length, not the plain
      // one, has to go to unscramble, since only the shift and key types are checked to keep the
      // length.
      size_t scrambled = scramble(type, buffer, plain.size());
      // A visible change is demanded only from the shift and key types and from six characters on;
      // shorter texts need only survive the round trip.
      if (type != kScramblePrefix && length > 5) {
        EXPECT_NE(std::string(buffer, scrambled), plain);
      }
      unscramble(type, buffer, scrambled);
      // The string is read up to the first zero, so unscramble must also end the text at its plain
      // length. For length 0 that means an empty string.
      EXPECT_EQ(std::string(buffer), plain) << type << " " << length;
    }
  }
}

TEST(Scramble, ScrambledTextHasNoLineEndOrTerminator) {
  std::string plain = everyCharacter();
  for (int type : {kScrambleShift, kScrambleKey}) {
    char buffer[512] = {};
    std::memcpy(buffer, plain.data(), plain.size());
    size_t length = scramble(type, buffer, plain.size());
    // Equal length makes the loop below cover one output character for each input character.
    ASSERT_EQ(length, plain.size());
    for (size_t i = 0; i < length; ++i) {
      unsigned char c = static_cast<unsigned char>(buffer[i]);
      EXPECT_TRUE(c != 0 && c != '\n' && c != '\r') << type << " at " << i;
    }
  }
}

TEST(Scramble, UnknownTypeEmptiesTheText) {
  ConsoleCapture console;
  char text[] = "ABC";
  // An unknown type still changes the buffer: the text is cut to nothing instead of being left
  // scrambled, and the message goes to the console.
  unscramble(9, text, 3);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(console.text(), "Invalid enctyp, encdec.");
}

using ScrambledFiles = CompileTest;

TEST_F(ScrambledFiles, CompileLikeTheirPlainForm) {
  const std::string patterns =
      ";; header\n\\POST_START\nSOUNDEX {SN} {ST}\n\\POST_END\n\n; rules\n"
      "^ | ? | T\nCOPY [1] {HN}\nCALL Street\nEXIT\n"
      "*T | ?[{} LEN > 2]\n\tCOPY_S [2] {SN}\n"
      "\\SUB Street\n? | T=\"ST\",\"AVE\"\nCOPY [1] {SN}\nRETURN\n\\END_SUB\n";
  ASSERT_EQ(compilePatterns(patterns), 0) << console();
  // The copied struct still points to the instructions of the first compilation, so their bytes
  // are saved in strings before the next compile: two per instruction, and four per fail address.
  CompiledPrograms plain = *stan->programs;
  std::string plainProgram(reinterpret_cast<const char *>(plain.instructionArray[0]),
                           static_cast<size_t>(plain.instructionCount[0]) * 2);
  std::string plainFails(reinterpret_cast<const char *>(plain.failAddressArray[0]),
                         static_cast<size_t>(plain.instructionCount[0]) * 4);
  std::string firstLine = pattern(0).lineText;
  int16_t patterns0 = stan->patternCount[0];

  // The file gets one more header line than the text compiled above, yet must yield the same
  // patterns and programs.
  write("plain.pat", ";; patterns\n" + patterns);
  ASSERT_EQ(scramblePatternFile(dir.file("plain.pat").c_str(), dir.file("Addr.pat").c_str()), 0);
  EXPECT_EQ(static_cast<unsigned char>(readFile(dir.file("Addr.pat"))[0]), 0x9B);
  EXPECT_EQ(readFile(dir.file("Addr.pat")).find("COPY"), std::string::npos);
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\n"), 0) << console();
  // This message would show that the file had been taken for plain text, in which case the
  // comparisons below would prove nothing about scrambling.
  EXPECT_EQ(console().find("Loading non-encrypted pattern file."), std::string::npos);
  EXPECT_EQ(stan->patternCount[0], patterns0);
  EXPECT_EQ(std::string(pattern(0).lineText), firstLine);
  // The counts must agree before the bytes are compared, because the comparison reads as many
  // bytes as the plain program had.
  ASSERT_EQ(stan->programs->instructionCount[0], plain.instructionCount[0]);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(stan->programs->instructionArray[0]),
                        plainProgram.size()),
            plainProgram);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char *>(stan->programs->failAddressArray[0]), plainFails.size()),
      plainFails);
  ASSERT_NE(stan->postActions[0], nullptr);
  EXPECT_EQ(stan->postActions[0]->command, kActionSoundex);
}

TEST_F(ScrambledFiles, LinesMayEndInCarriageReturnAndLineFeed) {
  write("plain.pat", ";; patterns\n^ | T\nCOPY [1] {HN}\n");
  ASSERT_EQ(scramblePatternFile(dir.file("plain.pat").c_str(), dir.file("lf.pat").c_str()), 0);
  std::string crlf;
  for (char c : readFile(dir.file("lf.pat"))) {
    // A line feed in the scrambled file can only be a line end, so each one can be widened to a
    // carriage return and line feed without touching scrambled text.
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  write("Addr.pat", crlf);
  write("Addr.cls", kClasses);
  write("Addr.dct", kDictionary);
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\n"), 0) << console();
  EXPECT_STREQ(pattern(0).lineText, "^ | T");
  EXPECT_STREQ(action(0).toField, "HN");
}

TEST_F(ScrambledFiles, ErrorsCountLinesFromTheHeader) {
  write("plain.pat", ";; patterns\nA B\nEXIT\n");
  ASSERT_EQ(scramblePatternFile(dir.file("plain.pat").c_str(), dir.file("Addr.pat").c_str()), 0);
  write("Addr.cls", kClasses);
  write("Addr.dct", kDictionary);
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\n"), 1);
  EXPECT_NE(console().find(" A B\nline number = 1\nfile Addr.pat\n"), std::string::npos)
      << console();
}

TEST_F(ScrambledFiles, RefusedInputs) {
  // The results tell the causes apart: 3 for a control character in the text, 1 for an input that
  // is missing or already scrambled, and 2 for an output that cannot be created.
  write("control.pat", ";; patterns\nA\x01\nEXIT\n");
  EXPECT_EQ(scramblePatternFile(dir.file("control.pat").c_str(), dir.file("out.pat").c_str()), 3);
  write("plain.pat", ";; patterns\nA\nEXIT\n");
  ASSERT_EQ(scramblePatternFile(dir.file("plain.pat").c_str(), dir.file("twice.pat").c_str()), 0);
  EXPECT_EQ(scramblePatternFile(dir.file("twice.pat").c_str(), dir.file("out.pat").c_str()), 1);
  EXPECT_EQ(scramblePatternFile(dir.file("missing.pat").c_str(), dir.file("out.pat").c_str()), 1);
  EXPECT_EQ(scramblePatternFile(dir.file("plain.pat").c_str(), dir.file("no/such/dir.pat").c_str()),
            2);
}

}  // namespace
}  // namespace vorn::testing
