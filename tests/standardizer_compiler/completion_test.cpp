// The second half of the compile: classification tables, dictionaries and
// output keys, MOVE fields, item mode and the files the handle opens.
#include <gtest/gtest.h>

#include <string>

#include "compile_fixture.h"
#include "support/fault_injection.h"

namespace vorn::testing {
namespace {

using Completion = CompileTest;

// The default dictionary has the fields SN, ST and HN with the lengths 10, 4 and 6, so the key is
// 20 long. The field names are held run together, two characters each, as "SNSTHN".
TEST_F(Completion, DictionariesAreLoadedAndMeasured) {
  writeProcess("Addr");
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\n"), 0) << console();
  EXPECT_STREQ(stan->classTableName[0], "ClsTbl0");
  EXPECT_STREQ(stan->processDictName[0], "Addr");
  EXPECT_EQ(stan->processMatchKeyLength[0], 20);
  EXPECT_STREQ(stan->processMatchKeyFields[0], "SNSTHN");
  EXPECT_EQ(keyLength, 20);
  EXPECT_EQ(stan->keyCount, 1);
  EXPECT_STREQ(stan->keyName[0], "Addr");
  ASSERT_NE(stan->processMatchKeyContents[0], nullptr);
  ASSERT_NE(stan->formattedFieldText[0], nullptr);
  int16_t length = 0;
  // The key must also be known to the caller's context under the dictionary's name, with the same
  // length as in the handle.
  EXPECT_EQ(VORN_mkGetLen(context, "Addr", &length), 0);
  EXPECT_EQ(length, 20);
}

// The last name on the PROCESSFILE line is the dictionary, so Second uses Addr's although
// writeProcess also made a Second.dct.
TEST_F(Completion, ProcessesOfOneDictionaryShareItAndOneKey) {
  writeProcess("Addr");
  writeProcess("Second");
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr (1 10)\nSTANDARDIZE Second (11 10)\n"
                    "PROCESSFILE Second Second Addr\n"),
            0)
      << console();
  // These compare pointers, not text: the second process must point at the very same name and key
  // contents. As the key is shared, the total length stays 20 and does not become 40.
  EXPECT_EQ(stan->processDictName[1], stan->processDictName[0]);
  EXPECT_EQ(stan->processMatchKeyContents[1], stan->processMatchKeyContents[0]);
  EXPECT_EQ(stan->processMatchKeyLength[1], 20);
  EXPECT_EQ(stan->keyCount, 1);
  EXPECT_EQ(keyLength, 20);
  EXPECT_STREQ(stan->classTableName[1], "ClsTbl1");
}

// An empty message marks a dictionary that must compile; any other text must appear on the console
// of a compile that returns 1.
struct DictionaryCase {
  const char *dictionary;
  const char *message;
};

class Dictionaries : public CompileTest, public ::testing::WithParamInterface<DictionaryCase> {};

TEST_P(Dictionaries, LengthsAreChecked) {
  writeProcess("Addr", "", GetParam().dictionary);
  int16_t expected = GetParam().message[0] == '\0' ? 0 : 1;
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\n"), expected) << console();
  // Searching for an empty message finds it at position 0, so this check also holds for the good
  // dictionary.
  EXPECT_NE(console().find(GetParam().message), std::string::npos) << console();
}

// The limits are tested from both sides: a field length of 199 is accepted and 200 is refused. The
// accepted case also shows that digits in a trailing comment, a comment line and a blank line do
// no harm. A four-digit length is refused as a line error even though 0100 as a number would be in
// range.
INSTANTIATE_TEST_SUITE_P(
    Lines, Dictionaries,
    ::testing::Values(
        DictionaryCase{"SN C 0100 S\n", "error in dictionary file:\n SN C 0100 S\n"},
        DictionaryCase{"SN C 200 S\n", "Error: matchKey field len > 199\n SN C 200 S\n"},
        DictionaryCase{"SN C 199 S ; comment 1234\n;x 5\n\n", ""},
        DictionaryCase{"SN X 10 S\n", "Match key dictionary entry invalid  file: Addr.dct\n"}));

// The files are written by hand because writeProcess would create the classification table whose
// absence is tested first.
TEST_F(Completion, MissingCompanionFilesAreNamed) {
  write("Addr.pat", ";;\n");
  write("Addr.dct", kDictionary);
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\n"), 1);
  EXPECT_NE(console().find("Token classification table not found  file: Addr.cls\n"),
            std::string::npos)
      << console();
  // The table now exists, but its class "TOO" is longer than one letter, so the message changes
  // from a missing file to a bad row, counted from 1.
  write("Addr.cls", "STREET ST TOO\n");
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\n"), 1);
  EXPECT_NE(
      console().find("Invalid entry in token classification table  file: Addr.cls\nrow number 1\n"),
      std::string::npos)
      << console();
}

// The process of a MOVE field is found through the dictionary that holds the field: FN belongs to
// Name, process 1, and SN to Addr, process 0. The outputs keep the order of the MOVE line, not
// that of the processes.
TEST_F(Completion, MoveFieldsNameTheirProcess) {
  writeProcess("Addr");
  writeProcess("Name", "", "FN C 10 S\n");
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\nSTANDARDIZE Name\nAUXOUTFILE aux.txt\n"
                    "MOVE {FN} {SN}\n"),
            0)
      << console();
  EXPECT_EQ(stan->auxOutputList->count, 2);
  EXPECT_EQ(stan->auxOutputList->outputs[0].process, 1);
  EXPECT_EQ(stan->auxOutputList->outputs[1].process, 0);
  // ZZ is in neither dictionary, so no process can be found for it and the compile fails.
  EXPECT_EQ(
      compile("RECORD 80\nSTANDARDIZE Addr\nSTANDARDIZE Name\nAUXOUTFILE aux.txt\nMOVE {ZZ}\n"), 1);
  EXPECT_NE(
      console().find("VORN_mkGet err in VORN_StanComp: bad matchKey name in MOVE statement\n"),
      std::string::npos);
}

TEST_F(Completion, OutputFilesOpen) {
  writeProcess("Addr");
  write("in.txt", "123 MAIN ST\n");
  ASSERT_EQ(
      compile("RECORD 80\nSTANDARDIZE Addr\nINFILE in.txt\nOUTFILE out.txt\nAUXOUTFILE aux.txt\n"),
      0)
      << console();
  EXPECT_NE(stan->inFile, nullptr);
  EXPECT_NE(stan->outFile, nullptr);
  EXPECT_NE(stan->auxOutFile, nullptr);
  // With INTERACTIVE the input file is left unopened even though INFILE names one that exists.
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\nINTERACTIVE\nINFILE in.txt\n"), 0);
  EXPECT_EQ(stan->inFile, nullptr);
  // The folder "no" does not exist. A failed auxiliary output is only reported and the compile
  // still returns 0, unlike a failed OUTFILE.
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\nAUXOUTFILE no/aux.txt\n"), 0);
  EXPECT_NE(console().find("output file not specified or error opening it:\n no/aux.txt\n"),
            std::string::npos);
}

// Every output line would be lost: the compile fails, and records are
// refused with the output's code rather than processed into nothing.
TEST_F(Completion, AnOutfileThatCannotBeOpenedFailsTheCompile) {
  writeProcess("Addr");
  write("in.txt", "123 MAIN ST\n");
  // INTERACTIVE changes how the input is handled, but it must not soften the failure of the output
  // file.
  for (const char *mode : {"", "INTERACTIVE\n"}) {
    ASSERT_EQ(compile(std::string("RECORD 80\nSTANDARDIZE Addr\nINFILE in.txt\nOUTFILE no/out.txt\n"
                                  "AUXOUTFILE aux.txt\n") +
                      mode),
              1)
        << mode;
    EXPECT_NE(console().find("output file not specified or error opening it:\n no/out.txt\n"),
              std::string::npos)
        << console();
    EXPECT_EQ(stan->outFile, nullptr);
    // The auxiliary file could have been opened, yet it must stay null once the OUTFILE has
    // failed.
    EXPECT_EQ(stan->auxOutFile, nullptr);
    EXPECT_EQ(processFirstRecord(), 3);
  }
}

TEST_F(Completion, AnOutfileThatCannotBeOpenedLeavesNothingBehind) {
  writeProcess("Addr", "T\nCOPY [1] {SN}\n");
  write("in.txt", "123 MAIN ST\n");
  write("spec.txt", "RECORD 80\nSTANDARDIZE Addr\nINFILE in.txt\nOUTFILE no/out.txt\n");
  FaultyStreams streams;
  // The unopenable output makes each compile that is reached return 1, whichever allocation fails.
  // Context and handle are local to the callback so that each run starts from nothing and can
  // count its streams after closing both.
  sweepAllocationFailures([&](long) {
    VORN_MatchKeyContext *own = nullptr;
    if (VORN_mkInit(&own) != 0) return;
    VORN_StanHandle *handle = nullptr;
    EXPECT_EQ(VORN_asStanComp("spec.txt", &handle, own, nullptr), 1);
    // A compile that fails early may leave no handle, so a null one is accepted here; one that was
    // handed out must still close with 0.
    if (handle != nullptr) {
      EXPECT_EQ(VORN_asCloseStan(handle), 0);
    }
    VORN_mkClose(own);
    EXPECT_EQ(streams.openStreams(), 0);
  });
}

TEST_F(Completion, ItemModeNeedsItemsOnSeveralLinesWithoutLineNumbers) {
  writeProcess("Addr");
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr (1 2)\nDELIMITER ITEM COMMA\nLINESINREC 2\n"), 0);
  EXPECT_EQ(stan->itemMode, 1);
  ASSERT_EQ(
      compile("RECORD 80\nSTANDARDIZE Addr LINE 1 (1 2)\nDELIMITER ITEM COMMA\nLINESINREC 2\n"), 0);
  EXPECT_EQ(stan->itemMode, 0);
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr (1 2)\nDELIMITER ITEM COMMA\n"), 0);
  EXPECT_EQ(stan->itemMode, 0);
}

TEST_F(Completion, PatternFilesOfAllProcessesAreCompiled) {
  writeProcess("Addr", "T\nCOPY [1] Shared\n");
  writeProcess("Name", "T\nCOPY Shared {FN}\n", "FN C 10 S\n");
  ASSERT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\nSTANDARDIZE Name\n"), 0) << console();
  // Shared is set in Addr and read in Name, yet counts once: user variables belong to the handle,
  // not to a process.
  EXPECT_EQ(stan->userVars.count, 1);
  EXPECT_GT(stan->programs->instructionCount[1], 0);
  EXPECT_EQ(stan->patternErrors, 0);
}

// The pattern text and the specification use many features at once, such as value and convert
// files, conditions, a subroutine, post actions and user variables, so that the sweep passes
// through the allocations of each.
TEST_F(Completion, EveryAllocationFailureIsReleasedByClose) {
  write("streets.tbl", "AVENUE AVE\n");
  write("names.txt", "JOHN\n");
  writeProcess("Addr",
               "\\POST_START\nSOUNDEX {SN} {ST}\n\\POST_END\n"
               "^ | ? | T=@names.txt\nCOPY [1] {HN}\nCONVERT [3] @streets.tbl TKN\nCALL Sub\nEXIT\n"
               "*T[{} LEN > 2] | ?\nCOPY_S [2] Var\nRETYPE [1] A \"X\" Var(1:2)\n"
               "\\SUB Sub\n? | T\nCOPY [1] {SN}\nRETURN\n\\END_SUB\n");
  writeProcess("Name", "T\nCOPY Var {FN}\n", "FN C 10 S\n");
  write("spec.txt",
        "RECORD 80\nSTANDARDIZE Addr (1 30)\nSTANDARDIZE Name (31 20)\nAUXOUTFILE aux.txt\n"
        "OUTFILE out.txt\nMOVE \"x\" {FN} ORIGINAL_RECORD\nKEYORDER Addr Name\n");
  VORN_MatchKeyContext *check = nullptr;
  ASSERT_EQ(VORN_mkInit(&check), 0);
  // One full compile must succeed first. If the input had an error, the sweep would stop at that
  // error each time and not reach the later allocations.
  VORN_StanHandle *complete = nullptr;
  int16_t length = 0;
  ASSERT_EQ(VORN_asStanComp("spec.txt", &complete, check, &length), 0) << console();
  EXPECT_EQ(VORN_asCloseStan(complete), 0);
  VORN_mkClose(check);
  sweepAllocationFailures([&](long) {
    VORN_MatchKeyContext *own = nullptr;
    if (VORN_mkInit(&own) != 0) return;
    VORN_StanHandle *handle = nullptr;
    int16_t total = 0;
    // The return code is not checked; what counts is that a handle left half built by a failed
    // allocation can still be closed.
    VORN_asStanComp("spec.txt", &handle, own, &total);
    if (handle != nullptr) {
      EXPECT_EQ(VORN_asCloseStan(handle), 0);
    }
    VORN_mkClose(own);
  });
}

TEST_F(Completion, StreamFailuresAreReportedAndReleased) {
  // The dictionary doubles as the value file here, which adds another file to open without writing
  // one more.
  writeProcess("Addr", "T=@Addr.dct\nCOPY [1] {SN}\n");
  write("spec.txt", "RECORD 80\nSTANDARDIZE Addr\nOUTFILE out.txt\n");
  for (long open = 0; open < 8; ++open) {
    // A new object in each round starts with no streams counted, and the failure starts at a later
    // open each time. Whatever was opened before it must be closed at the end of the round.
    FaultyStreams streams;
    streams.failFrom(StreamOp::kOpen, open);
    VORN_StanHandle *handle = nullptr;
    VORN_MatchKeyContext *own = nullptr;
    ASSERT_EQ(VORN_mkInit(&own), 0);
    VORN_asStanComp("spec.txt", &handle, own, nullptr);
    if (handle != nullptr) {
      EXPECT_EQ(VORN_asCloseStan(handle), 0);
    }
    VORN_mkClose(own);
    EXPECT_EQ(streams.openStreams(), 0) << open;
  }
}

}  // namespace
}  // namespace vorn::testing
