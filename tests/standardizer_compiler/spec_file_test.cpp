// The specification file: commands, checks, field specifications, file
// names, input layouts and the auxiliary output list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compile_fixture.h"
#include "support/fault_injection.h"

namespace vorn::testing {
namespace {

using SpecFile = CompileTest;

TEST_F(SpecFile, EmptyFileMissesRecordAndFails) {
  EXPECT_EQ(compile(""), 1);
  ASSERT_NE(stan, nullptr);
  EXPECT_EQ(std::string(stan->magic, 4), "STAN");
  EXPECT_NE(console().find("*** ERROR *** *** LINE 0 *** RECORD command missing"),
            std::string::npos);
  EXPECT_NE(console().find("**** Compilation terminated due to errors ****"), std::string::npos);
}

TEST_F(SpecFile, LineReporterShowsNumberTextAndLine) {
  EXPECT_EQ(compile("RECORD 80\n\nRECORD 12a\n"), 1);
  EXPECT_NE(console().find("*** ERROR *** *** LINE 3 *** Non-negative numeric operand expected\n"
                           "    RECORD 12a\n"),
            std::string::npos);
}

// One specification and a piece of the console output it must cause. The piece is searched for
// anywhere in the output, so it may be just the start of a message or may include the line number
// and the echoed line.
struct FailingSpec {
  const char *spec;
  const char *message;
};

class SpecErrors : public CompileTest, public ::testing::WithParamInterface<FailingSpec> {};

TEST_P(SpecErrors, FailWithMessage) {
  EXPECT_EQ(compile(GetParam().spec), 1);
  EXPECT_NE(console().find(GetParam().message), std::string::npos) << console();
}

// Several cases mark a limit from its far side: a fourth STANDARDIZE, a fourth KEYORDER name, and
// RECORD 1025, where 1024 is accepted by SettingsAreRead. RECORD 99999999999 does not fit 32 bits
// and must be reported as too large, not wrap to a small number. KEYORDER without names gives the
// same message as too many names. "INFILE ; no name" has no operand because the semicolon starts a
// comment.
INSTANTIATE_TEST_SUITE_P(
    Commands, SpecErrors,
    ::testing::Values(
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nSTANDARDIZE B\nSTANDARDIZE C\nSTANDARDIZE D\n",
                    "number of processes exceeds MAX_PROCESSES\n"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nKEYORDER A\nSTANDARDIZE B\n",
                    "KEYORDER must follow all STANDARDIZE commands\n"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nPROCESSORDER A\nSTANDARDIZE B\n",
                    "PROCESSORDER must follow all STANDARDIZE commands\n"},
        FailingSpec{"RECORD 1025\n", "specified record size is too large\n"},
        FailingSpec{"RECORD 99999999999\n", "specified record size is too large\n"},
        FailingSpec{"RECORD 80\nTYPE ebcdic\n", "TYPE must be ASCII, UNIX or BINARY"},
        FailingSpec{"RECORD 80\nDELIMITER RECORD NEWLINE\nDELIMITER LINE COMMA\n",
                    "cannot have both DELIMITER LINE and DELIMITER RECORD\n"},
        FailingSpec{"RECORD 80\nINFILE ; no name\n", "Invalid Command, only one operand permitted"},
        FailingSpec{"RECORD 80\nOUTFILE out-"
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n",
                    "File name too long"},
        FailingSpec{"RECORD 80\nRECORD\n", "Invalid Command, only one operand permitted"},
        FailingSpec{"RECORD 80\nFROBNICATE\n", "unrecognized command\n FROBNICATE\n"},
        FailingSpec{"RECORD 80\nSEPLIST \"-/\"\n", "SEPLIST must follow a STANDARDIZE command"},
        FailingSpec{"RECORD 80\nSTRIPLIST \".\"\n", "STRIPLIST must follow a STANDARDIZE command"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nSEPLIST \"12345678901234567890\"\n",
                    "Too many chars in SEPLIST string"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nSTRIPLIST \"12345678901234567890\"\n",
                    "Too many chars in STRIPLIST string"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nSEPLIST -/\n",
                    "Arg to SEPLIST must be a quoted string"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nPROCESSORDER\n", "Invalid PROCESSORDER command"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nKEYORDER A B C D\n",
                    "KEYORDER: num key names too large"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nKEYORDER\n", "KEYORDER: num key names too large"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nPROCESSFILE B x\n",
                    "Process name not found following PROCESSFILE statement"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A\nPROCESSFILE A\n",
                    "Process name not found following PROCESSFILE statement"},
        FailingSpec{"RECORD 80\nSTANDARDIZE\n", "STANDARDIZE requires a process name"},
        FailingSpec{"RECORD 80\nDELIMITER ITEM\n", "DELIMITER requires a character"},
        FailingSpec{"RECORD 80 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n",
                    "Maximum number of operands exceeded"},
        FailingSpec{"TYPE a1234567890123456789012345678901234567890123456789012345678901\n",
                    "Operand too large"}));

INSTANTIATE_TEST_SUITE_P(
    FieldSpecifications, SpecErrors,
    ::testing::Values(
        FailingSpec{"RECORD 80\nSTANDARDIZE A LINE\n",
                    "LINE requires at least one numeric operand"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A LINE 0\n",
                    "LINE requires at least one numeric operand"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A LINE x\n", "Non-negative numeric operand expected"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A LINE 2-\n",
                    "LINE with a hyphen requires two numbers"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A LINE 3-2\n",
                    "LINE with a hyphen requires two numbers"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A \" X\"\n",
                    "illegal char (e.g. space) following opening quote"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A \"X\n", "missing closing quote for user literal"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A \"1234567890123456789012345678901234567890\"\n",
                    "Error: string too long:"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A (1)\n",
                    "Each field specification must have form (n m) or (n-m)"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A (5-3)\n", "Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A (0 3)\n", "Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A (1 0)\n", "Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A (1000 30)\n",
                    "Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A (x 3)\n", "Non-negative numeric operand expected"},
        FailingSpec{"RECORD 80\nSTANDARDIZE A (1 2) (3 4) (5 6) (7 8) (9 10)\nSTANDARDIZE B (1 2) "
                    "(3 4) (5 6) (7 8) (9 10)\nKEYORDER A\n",
                    "Maximum number of formats exceeded"}));

// Numbers too large for a record or for a 32-bit count, and negative ones
// (the hyphen is an operand of its own), are refused with the line.
INSTANTIATE_TEST_SUITE_P(
    LargeAndNegativeNumbers, SpecErrors,
    ::testing::Values(
        FailingSpec{"RECORD 80\nSTANDARDIZE X (0 - 2147483647)\n",
                    "*** LINE 2 *** Each field specification must have form (n m) or (n-m)\n"
                    "    STANDARDIZE X (0 - 2147483647)\n"},
        FailingSpec{"RECORD 80\nSTANDARDIZE X (1 - 2147483647)\n",
                    "*** LINE 2 *** Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE X (2147483647 - 2147483647)\n",
                    "*** LINE 2 *** Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE X (99999999999 - 1)\n",
                    "*** LINE 2 *** Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE X (1 2147483647)\n",
                    "*** LINE 2 *** Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE X (1024 - 1025)\n",
                    "*** LINE 2 *** Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE X (5 -1)\n",
                    "*** LINE 2 *** Each field specification must have form"},
        FailingSpec{"RECORD 80\nSTANDARDIZE X (-1 5)\n",
                    "*** LINE 2 *** Non-negative numeric operand expected"},
        FailingSpec{"RECORD 80\nSTANDARDIZE X LINE -1\n",
                    "*** LINE 2 *** Non-negative numeric operand expected"},
        FailingSpec{"RECORD 80\nSTANDARDIZE X LINE 99999999999 - 2\n",
                    "*** LINE 2 *** LINE with a hyphen requires two numbers"},
        FailingSpec{"RECORD 2147483648\n", "specified record size is too large\n"},
        FailingSpec{"RECORD -80\n", "*** LINE 1 *** Invalid Command, only one operand permitted"},
        FailingSpec{"RECORD 80\nSKIP -1\n",
                    "*** LINE 2 *** Invalid Command, only one operand permitted"},
        FailingSpec{"RECORD 80\nLINESINREC 2147483647x\n",
                    "*** LINE 2 *** Non-negative numeric operand expected"}));

// MOVE depends on an earlier AUXOUTFILE, so the first case fails although NEWLINE itself is valid.
// Keywords must match in full: NEWLINES is not read as NEWLINE with something left over. A key
// name in braces may have two characters at most.
INSTANTIATE_TEST_SUITE_P(
    Move, SpecErrors,
    ::testing::Values(FailingSpec{"RECORD 80\nMOVE NEWLINE\n",
                                  "MOVE commands must follow AUXOUTFILE command"},
                      FailingSpec{"RECORD 80\nAUXOUTFILE aux.txt\nMOVE \"abc\n",
                                  "Literal following MOVE missing end quotes"},
                      FailingSpec{"RECORD 80\nAUXOUTFILE aux.txt\nMOVE {ABC}\n",
                                  "Match key name following MOVE has more than 2 chars"},
                      FailingSpec{"RECORD 80\nAUXOUTFILE aux.txt\nMOVE NEWLINES\n",
                                  "Unrecognized command following MOVE"},
                      FailingSpec{"RECORD 80\nAUXOUTFILE aux.txt\nMOVE xyz\n",
                                  "Unrecognized arg for MOVE in getMoveArgs"}));

// The tenth literal is one too many. Reading ends there, so the unknown command on the next line
// goes unreported, and the count stays at the nine formats that were stored.
TEST_F(SpecFile, ReadingStopsAtTooManyFormats) {
  EXPECT_EQ(
      compile("RECORD 80\nSTANDARDIZE A \"A\" \"B\" \"C\" \"D\" \"E\" \"F\" \"G\" \"H\" \"I\" "
              "\"J\"\nFROBNICATE\n"),
      1);
  EXPECT_EQ(console().find("unrecognized command"), std::string::npos) << console();
  EXPECT_EQ(stan->formatCount, 9);
}

TEST_F(SpecFile, SettingsAreRead) {
  // Commands and the TYPE value are accepted in lower case, while file names keep theirs. In
  // "DELIMITER ITEM ;" the semicolon is the delimiter and does not start a comment, whereas after
  // "record 1024" it does. The word "tab" stands for the tab character. "DELIMITER FOO x" is
  // neither an error nor a setting, which the zero recordDelimiter below confirms.
  EXPECT_EQ(compile("; a comment line\n"
                    "record 1024 ; size\n"
                    "OUTRECORD 300\nLINESINREC 2\nSKIP 4\nTEST 5\n"
                    "type ascii\nDEBUG yes\nINTERACTIVE\nCLEANUPINPUT\n"
                    "INFILE In.Txt\nOUTFILE Out.Txt\nAUXOUTFILE Aux.Txt\n"
                    "DELIMITER ITEM ;\nDELIMITER LINE tab\nDELIMITER FOO x\n"),
            0)
      << console();
  EXPECT_EQ(stan->recordSize, 1024);
  EXPECT_EQ(stan->outRecordSize, 300);
  EXPECT_EQ(stan->linesInRecord, 2);
  EXPECT_EQ(stan->skipCount, 4);
  EXPECT_EQ(stan->testCount, 5);
  EXPECT_EQ(stan->recordType, 'A');
  EXPECT_EQ(stan->debug, 1);
  EXPECT_EQ(stan->interactive, 1);
  EXPECT_EQ(stan->cleanupInput, 1);
  EXPECT_STREQ(stan->inFileName, "In.Txt");
  EXPECT_STREQ(stan->outFileName, "Out.Txt");
  EXPECT_STREQ(stan->auxOutFileName, "Aux.Txt");
  EXPECT_EQ(stan->itemDelimiter, ';');
  EXPECT_EQ(stan->lineDelimiter, '\t');
  EXPECT_EQ(stan->recordDelimiter, 0);
  // The count includes the comment line at the top as well as the fifteen commands.
  EXPECT_EQ(stan->specLineNumber, 16);
}

// An INFILE line as written in the specification, and the file name that must be left of it.
struct NamedFile {
  const char *line;
  const char *inFile;
};

class FileNameLines : public CompileTest, public ::testing::WithParamInterface<NamedFile> {};

// The rest of the line is the name; what the cut into operands read as
// one word is read as before.
TEST_P(FileNameLines, RestOfTheLineIsTheName) {
  // The named input files are not created here, so compiling has to accept a name without the file
  // being present.
  EXPECT_EQ(compile(std::string("RECORD 80\n") + GetParam().line), 0) << console();
  EXPECT_STREQ(stan->inFileName, GetParam().inFile);
}

// Blanks inside a name stay, while those around it go, together with a tab or carriage return at
// the end and a comment after a semicolon. Parentheses are dropped when they enclose the whole
// name, as in "( in.txt )", but kept inside it, as in "data (1)-x.txt". An opening parenthesis
// also ends the command word, so INFILE(in.txt) needs no blank. The long path has so many hyphens
// that cutting it into operands would give far more pieces than a name may have words.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameLines,
    ::testing::Values(NamedFile{"INFILE my-input.txt\n", "my-input.txt"},
                      NamedFile{"INFILE  two words.txt \t\r\n", "two words.txt"},
                      NamedFile{"infile data (1)-x.txt ; the first\n", "data (1)-x.txt"},
                      NamedFile{"INFILE (in.txt)\n", "in.txt"},
                      NamedFile{"INFILE\t( in.txt ) ;\n", "in.txt"},
                      NamedFile{"INFILE(in.txt)\n", "in.txt"},
                      NamedFile{"INFILE /a/b-c/d-e/f-g/h-i/j-k/l-m/n-o/p-q/r-s/t-u/v-w/x-y/z-0/"
                                "1234567890123456789012345678901234567890.txt\n",
                                "/a/b-c/d-e/f-g/h-i/j-k/l-m/n-o/p-q/r-s/t-u/v-w/x-y/z-0/"
                                "1234567890123456789012345678901234567890.txt"}));

TEST_F(SpecFile, OutputNamesTakeTheRestOfTheLine) {
  // AUXOUTFILE appears twice and the later line wins, which leaves the name of 151 letters. The
  // semicolon right behind "aux-file.txt" must not become part of a name, even without a blank
  // before it.
  EXPECT_EQ(compile("RECORD 80\nOUTFILE out-put file.txt\n"
                    "AUXOUTFILE aux-file.txt;\n" +
                    std::string("AUXOUTFILE ") + std::string(151, 'a') + "\n"),
            0)
      << console();
  EXPECT_STREQ(stan->outFileName, "out-put file.txt");
  // Compiling creates the output file itself, so a name cut at the blank or the hyphen would show
  // up on disk as well as in the handle.
  EXPECT_TRUE(std::filesystem::exists(dir.file("out-put file.txt")));
  EXPECT_EQ(std::string(stan->auxOutFileName), std::string(151, 'a'));
}

TEST_F(SpecFile, LinesWithoutAWordAreSkipped) {
  // Blanks, hyphens and parentheses alone do not make a command. Such lines are passed over
  // without a message but still counted, so that later errors name the right line.
  EXPECT_EQ(compile("RECORD 80\n - -\n( ) ;-\n"), 0) << console();
  EXPECT_EQ(stan->specLineNumber, 3);
  // A line is cut into operands before it is found to hold no word, and each hyphen is an operand
  // of its own. A long enough row of them therefore fails on the operand limit.
  EXPECT_EQ(compile("RECORD 80\n- - - - - - - - - - - - - - - - - - - - -\n"), 1);
  EXPECT_NE(console().find("*** LINE 2 *** Maximum number of operands exceeded"), std::string::npos)
      << console();
}

TEST_F(SpecFile, DefaultsOfANewHandle) {
  writeProcess("One");
  // No field is given, so the first format of process 0 is 0, meaning none, while -1 marks a
  // process that does not exist. The order and the character lists are filled in for unused
  // process slots too, as index 2 shows with only one process defined.
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE One\n"), 0) << console();
  EXPECT_EQ(stan->recordType, 'U');
  EXPECT_EQ(stan->linesInRecord, 1);
  EXPECT_EQ(stan->upperCaseLiterals, 1);
  EXPECT_EQ(stan->processCount, 1);
  EXPECT_EQ(stan->processFirstFormat[0], 0);
  EXPECT_EQ(stan->processFirstFormat[1], -1);
  EXPECT_EQ(stan->processOrder[2], 2);
  EXPECT_STREQ(stan->sepList[0], " ()-/,#&;:");
  EXPECT_STREQ(stan->stripList[2], " ,.'`;:");
}

TEST_F(SpecFile, FieldSpecificationsGetWidthsAndPositions) {
  writeProcess("Addr");
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr (1-30) (31 20) LINE 2 (1 10) \"X\" NEWLINE\n"), 0)
      << console();
  ASSERT_EQ(stan->formatCount, 5);
  const int16_t widths[] = {31, 21, 11, 2, 2};
  const int16_t positions[] = {1, 32, 53, 64, 66};
  for (int i = 0; i < 5; ++i) {
    // Formats are numbered from 1, because 0 in next ends the chain of a process. The loop thus
    // expects 2, 3, 4, 5 and then 0.
    const Format &format = stan->formats[i + 1];
    EXPECT_EQ(format.slotWidth, widths[i]) << i;
    EXPECT_EQ(format.compiledSlotWidth, widths[i]) << i;
    EXPECT_EQ(format.outPosition, positions[i]) << i;
    EXPECT_EQ(format.compiledOutPosition, positions[i]) << i;
    EXPECT_EQ(format.next, i < 4 ? i + 2 : 0) << i;
  }
  EXPECT_EQ(stan->formats[1].fieldWidth, 30);
  EXPECT_EQ(stan->formats[2].startColumn, 31);
  EXPECT_EQ(stan->formats[3].lineFrom, 2);
  EXPECT_EQ(stan->formats[3].lineTo, 2);
  EXPECT_STREQ(stan->formats[4].literal, "X");
  EXPECT_EQ(stan->formats[4].fieldWidth, 1);
  EXPECT_STREQ(stan->formats[5].literal, "\n");
  EXPECT_EQ(stan->processFirstFormat[0], 1);
}

TEST_F(SpecFile, LineRangeWithoutColumnsHoldsOnlyLines) {
  writeProcess("A");
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE A LINE 2-3 LINE 4 (5 6)\n"), 0) << console();
  ASSERT_EQ(stan->formatCount, 2);
  EXPECT_EQ(stan->formats[1].lineFrom, 2);
  EXPECT_EQ(stan->formats[1].lineTo, 3);
  EXPECT_EQ(stan->formats[1].slotWidth, 0);
  EXPECT_EQ(stan->formats[1].fieldWidth, 0);
  EXPECT_EQ(stan->formats[2].lineFrom, 4);
  EXPECT_EQ(stan->formats[2].startColumn, 5);
  EXPECT_EQ(stan->formats[2].outPosition, 1);
}

// A process whose only field repeats the last field of another reads that
// one; a process with further fields keeps its own, so that its text (the
// formatted line from its first field on) holds all of them.
TEST_F(SpecFile, DuplicateLastFieldsAreMergedWhenTheyAreAWholeProcess) {
  // The three processes get a pattern file of their own making, since this test also runs the
  // compiled result on a record.
  for (const char *name : {"A", "B", "C"}) writeProcess(name, "&\nEXIT\n");
  write("in.txt", "0123456789abcdefghijklmnopqrstuvwxyz\n");
  EXPECT_EQ(compile("RECORD 80\nINFILE in.txt\nSTANDARDIZE A (1 10) (11 5)\n"
                    "STANDARDIZE B (20 3) (11 5)\nSTANDARDIZE C (11 5)\n"),
            0)
      << console();
  // A uses formats 1 and 2, B uses 3 and 4, and C repeats (11 5) without adding a format: it
  // starts at format 2. B ends with the same field but has (20 3) before it, so its copy stays as
  // format 4. Its position is 1+11+6+4=22, after the slots of the three formats before it.
  ASSERT_EQ(stan->formatCount, 4);
  EXPECT_EQ(stan->processFirstFormat[0], 1);
  EXPECT_EQ(stan->formats[1].next, 2);
  EXPECT_EQ(stan->processFirstFormat[1], 3);
  EXPECT_EQ(stan->formats[3].next, 4);
  EXPECT_EQ(stan->formats[4].startColumn, 11);
  EXPECT_EQ(stan->processFirstFormat[2], 2);
  EXPECT_EQ(stan->formats[4].outPosition, 22);

  // The formats are set before the record is processed, since the texts below are cut from the
  // line they describe.
  ASSERT_EQ(VORN_asSetNewFormats(stan), 0);
  ASSERT_EQ(processFirstRecord(), 0);
  // The text of A runs over both of its fields, and C reads the second part of the same text. In
  // B, column 20 of the input is "j", as "a" stands in column 11. B's last field is also the last
  // of the whole line, so it ends in a line feed where the others end in a blank.
  EXPECT_STREQ(stan->formattedFieldText[0], "0123456789 abcde ");
  EXPECT_STREQ(stan->formattedFieldText[1], "jkl abcde\n");
  EXPECT_STREQ(stan->formattedFieldText[2], "abcde ");
}

TEST_F(SpecFile, FileNamesFollowTheCaseOfTheLastLetter) {
  for (const char *name : {"Addr", "NAME2", "Zip2"}) writeProcess(name);
  // Trailing digits do not decide the case of the extension. NAME2 goes by its E and gets .CLS,
  // Zip2 goes by its p and gets .pat.
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\nSTANDARDIZE NAME2\nSTANDARDIZE Zip2\n"), 0)
      << console();
  EXPECT_STREQ(stan->processClassFile[0], "Addr.cls");
  EXPECT_STREQ(stan->processPatternFile[0], "Addr.pat");
  EXPECT_STREQ(stan->processDictFile[0], "Addr.dct");
  EXPECT_STREQ(stan->processClassFile[1], "NAME2.CLS");
  EXPECT_STREQ(stan->processDictFile[1], "NAME2.DCT");
  EXPECT_STREQ(stan->processPatternFile[2], "Zip2.pat");
  EXPECT_STREQ(stan->processName[1], "NAME2");
  EXPECT_STREQ(stan->processDictName[2], "Zip2");
}

TEST_F(SpecFile, ProcessFileAndKeyOrderNameFiles) {
  std::filesystem::create_directory(dir.file("us"));
  writeProcess("us/Street");
  writeProcess("NAMES");
  write("People.dct", kDictionary);
  write("Other.dct", "AA C 3 S\n\\ comment\nBB C 4 S\n");
  // PROCESSFILE gives the process other files than its name would. With one name, as for Addr,
  // that name serves for the class, pattern and dictionary files. A third word, as for Name,
  // replaces the dictionary only. The case rule applies to the file name given, so NAMES leads to
  // .CLS although the process is called Name.
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\nSTANDARDIZE Name\n"
                    "PROCESSFILE Addr us/Street\nPROCESSFILE Name NAMES People\n"
                    "KEYORDER Name Other\n"),
            0)
      << console();
  EXPECT_STREQ(stan->processClassFile[0], "us/Street.cls");
  EXPECT_STREQ(stan->processPatternFile[0], "us/Street.pat");
  EXPECT_STREQ(stan->processDictFile[0], "us/Street.dct");
  EXPECT_STREQ(stan->processClassFile[1], "NAMES.CLS");
  EXPECT_STREQ(stan->processDictFile[1], "People.dct");
  EXPECT_EQ(stan->keyCount, 2);
  // A key need not be a process. Other has only a dictionary, whose two fields make a length of
  // 3+4=7 once the comment line between them is skipped.
  EXPECT_STREQ(stan->keyName[1], "Other");
  // The dictionary name of a key comes from the key itself, not from PROCESSFILE, which gave the
  // process People.dct. The key of a process keeps length 0 of its own.
  EXPECT_STREQ(stan->keyDictFile[0], "Name.dct");
  EXPECT_EQ(stan->keyLength[0], 0);
  EXPECT_EQ(stan->keyLength[1], 7);
  // The total adds 20 for each of the two processes and 7 for Other.
  EXPECT_EQ(keyLength, 20 + 20 + 7);
}

// Hyphens belong to the names; blanks, tabs and parentheses divide them.
TEST_F(SpecFile, ProcessFileNamesMayHoldHyphens) {
  std::filesystem::create_directory(dir.file("us-east"));
  writeProcess("us-east/street-v2");
  writeProcess("us-names");
  write("people-2.dct", kDictionary);
  // The first line has parentheses around its single name and a comment behind it. In the second,
  // a tab follows the process name and the parentheses alone separate the two file names, so
  // "us-names(people-2)" must give two names, not one.
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\nSTANDARDIZE Name\n"
                    "PROCESSFILE Addr (us-east/street-v2) ; the eastern rules\n"
                    "PROCESSFILE Name\tus-names(people-2)\r\n"),
            0)
      << console();
  EXPECT_STREQ(stan->processPatternFile[0], "us-east/street-v2.pat");
  EXPECT_STREQ(stan->processDictFile[0], "us-east/street-v2.dct");
  EXPECT_STREQ(stan->processClassFile[1], "us-names.cls");
  EXPECT_STREQ(stan->processDictFile[1], "people-2.dct");
}

TEST_F(SpecFile, ProcessOrderWarnsOfUnknownNamesAndGoesOn) {
  writeProcess("First");
  writeProcess("Second");
  // The unknown name brings a warning, not a failure: the result stays 0. Second is process 1 and
  // goes first, Nobody leaves -1 in its place, and the third place keeps its default of 2 because
  // the command does not reach it.
  EXPECT_EQ(
      compile("RECORD 80\nSTANDARDIZE First\nSTANDARDIZE Second\nPROCESSORDER Second Nobody\n"), 0);
  EXPECT_NE(
      console().find("Warning: PROCESSORDER: following Process_Name is not a current process:\n"
                     " Nobody\n"),
      std::string::npos);
  EXPECT_EQ(stan->processOrder[0], 1);
  EXPECT_EQ(stan->processOrder[1], -1);
  EXPECT_EQ(stan->processOrder[2], 2);
}

TEST_F(SpecFile, ListsReplaceThoseOfTheLatestProcessOnly) {
  writeProcess("A");
  writeProcess("B");
  // Both lists follow STANDARDIZE B, so A keeps its defaults. The blanks before SEPLIST do not
  // matter. In STRIPLIST the backslash keeps the quote after it from ending the string, and both
  // characters stay in the list.
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE A\nSTANDARDIZE B\n  SEPLIST \"-/\"\n"
                    "STRIPLIST \"\\\"x\"\n"),
            0)
      << console();
  EXPECT_STREQ(stan->sepList[0], " ()-/,#&;:");
  EXPECT_STREQ(stan->sepList[1], "-/");
  EXPECT_STREQ(stan->stripList[1], "\\\"x");
}

// The expected layouts have three places for up to three processes. With two processes the third
// value is not compared.
struct LayoutCase {
  const char *processes;
  int16_t layouts[3];
};

class InputLayouts : public CompileTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(InputLayouts, NumberProcessesThatReadTheSameField) {
  for (const char *name : {"A", "B", "C"}) writeProcess(name);
  ASSERT_EQ(compile(std::string("RECORD 80\n") + GetParam().processes), 0) << console();
  for (int p = 0; p < stan->processCount; ++p) {
    EXPECT_EQ(stan->inputLayout[p], GetParam().layouts[p]) << p;
  }
}

// Layouts are numbered from 0, and a new number is taken when a process reads something else than
// the one before. A process without fields joins its predecessor: in the third case B shares
// layout 0 with A, and in the fourth C shares layout 1 with B. In the last case B starts with the
// same field as A but has a second one, which is enough to set it apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputLayouts,
    ::testing::Values(
        LayoutCase{"STANDARDIZE A (1 10)\nSTANDARDIZE B (1 10)\nSTANDARDIZE C (2 10)\n", {0, 0, 1}},
        LayoutCase{"STANDARDIZE A\nSTANDARDIZE B\n", {0, 0, 0}},
        LayoutCase{"STANDARDIZE A (1 10)\nSTANDARDIZE B\nSTANDARDIZE C (5 5)\n", {0, 0, 1}},
        LayoutCase{"STANDARDIZE A\nSTANDARDIZE B (1 10)\nSTANDARDIZE C\n", {0, 1, 1}},
        LayoutCase{"STANDARDIZE A (1 10)\nSTANDARDIZE B (1 10) (11 5)\n", {0, 1, 0}}));

TEST_F(SpecFile, MoveItemsFormTheAuxiliaryList) {
  // On a MOVE line the semicolon does not start a comment, so it is refused as an argument and the
  // compilation fails. The five items before it have been stored by then and can still be checked.
  EXPECT_EQ(compile("RECORD 80\nAUXOUTFILE aux.txt\n"
                    "MOVE \"a b\" NEWLINE\toriginal_record {SN} {X} ; \n"),
            1);
  EXPECT_NE(console().find("Unrecognized arg for MOVE"), std::string::npos);
  ASSERT_EQ(stan->moveCount, 5);
  EXPECT_STREQ(stan->auxOutputList->outputs[0].text, "a b");
  EXPECT_STREQ(stan->auxOutputList->outputs[1].text, "\n");
  // Keywords are stored in upper case however they were written. An item in braces has a field
  // name and a null text, which tells it from a literal.
  EXPECT_STREQ(stan->auxOutputList->outputs[2].text, "ORIGINAL_RECORD");
  EXPECT_EQ(stan->auxOutputList->outputs[3].text, nullptr);
  EXPECT_STREQ(stan->auxOutputList->outputs[3].field, "SN");
  EXPECT_STREQ(stan->auxOutputList->outputs[4].field, "X");
}

TEST_F(SpecFile, MoveListHoldsOneHundredItems) {
  writeProcess("Addr");
  std::string lines = "RECORD 80\nSTANDARDIZE Addr\nAUXOUTFILE aux.txt\n";
  // Each line has ten items, so ten lines fill the list exactly. The MOVE added further down is
  // item 101 and must be refused.
  for (int i = 0; i < 10; ++i)
    lines += "MOVE NEWLINE {SN} \"x\" NEWLINE {ST} \"y\" NEWLINE {HN} \"z\" {SN}\n";
  EXPECT_EQ(compile(lines), 0) << console();
  EXPECT_EQ(stan->moveCount, 100);
  EXPECT_EQ(stan->auxOutputList->count, 100);
  // The item is {SN}, which has been tied to the process whose dictionary defines it, here the
  // first and only one.
  EXPECT_EQ(stan->auxOutputList->outputs[1].process, 0);
  EXPECT_EQ(compile(lines + "MOVE {SN}\n"), 1);
  EXPECT_NE(console().find("Too many total MOVE args in getMoveArgs"), std::string::npos);
}

TEST_F(SpecFile, CloseReleasesWhatAFailedAllocationLeft) {
  // The specification uses literals, key fields, formats, PROCESSFILE and KEYORDER together, so
  // that a failure can strike at many stages and leave the handle filled to different degrees.
  write("spec.txt",
        "RECORD 80\nAUXOUTFILE aux.txt\nMOVE \"lit\" NEWLINE ORIGINAL_RECORD {SN}\n"
        "STANDARDIZE Addr (1 30)\nSTANDARDIZE Name (31 20)\nPROCESSFILE Name People\n"
        "KEYORDER Addr Name\n");
  writeProcess("Addr");
  writeProcess("People");
  sweepAllocationFailures([&](long) {
    // Each run has a match key context of its own, so nothing from a failed run reaches the next.
    // Creating it can fail too, and then there is nothing to release.
    VORN_MatchKeyContext *own = nullptr;
    if (VORN_mkInit(&own) != 0) return;
    VORN_StanHandle *handle = nullptr;
    // The result is ignored because a run may end either way. What counts is that a handle, if one
    // came back, can be closed with success however incomplete it is.
    VORN_asStanComp("spec.txt", &handle, own, &keyLength);
    if (handle != nullptr) {
      EXPECT_EQ(VORN_asCloseStan(handle), 0);
    }
    VORN_mkClose(own);
  });
}

TEST_F(SpecFile, CloseRefusesWhatIsNoHandle) {
  EXPECT_EQ(VORN_asCloseStan(nullptr), 1);
  VORN_StanHandle *none = nullptr;
  EXPECT_EQ(VORN_asStanComp("spec.txt", nullptr, context, &keyLength), 1);
  EXPECT_NE(console().find("VORNCB_Malloc failed for Control Block"), std::string::npos);
  EXPECT_EQ(VORN_asStanComp("missing.txt", &none, context, &keyLength), 1);
  EXPECT_NE(console().find("**** Standardizer Specifications File not found ****"),
            std::string::npos);
  // Closing gives 0 here but 1 for a null pointer, so the compilation that did not find its file
  // must have handed back a handle, and the caller has to close it.
  EXPECT_EQ(VORN_asCloseStan(none), 0);
}

}  // namespace
}  // namespace vorn::testing
