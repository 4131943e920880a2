// VORN_asProcStan on hand-built handles: reading records in each input
// mode, laying them out, cutting the process fields, and what a record
// leaves behind: the output line, the key string and the auxiliary output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "runtime_fixture.h"
#include "standardizer/runtime/input.h"
#include "standardizer/runtime/output.h"
#include "support/console.h"
#include "support/fault_injection.h"
#include "tokenizer/tokenizer.h"

namespace vorn::testing {
namespace {

// Each test shapes the handle that the base fixture built, sends records through proc() and
// compares the returned code with the buffers held here. While stan_->interactive is set the text
// goes in through raw_; after openInput it comes from a file. The handle, its count of records
// read and firstCall_ carry over between the calls of one test, so their order is part of what is
// checked. Where changed formats must reach the runtime's line tables, a test calls
// VORN_asSetNewFormats before the next record.
class Records : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    keys_.assign(kKeysSize, '\0');
    aux_.assign(kAuxSize, '\0');
    raw_.assign(kRawRecordSize, '\0');
  }

  // Process 0 copies its whole field, blank-separated, into SN.
  void copyFieldToStreetName() {
    Pattern *p = makePatterns(1);
    p[0].operandClass[0] = '*';
    p[0].floatFlag[0] = 1;
    PatternAction *a = addAction(0, kActionCopyS);
    a->fromKind = kEntityOperand;
    a->toKind = kEntityField;
    std::strcpy(a->toField, "SN");
    // Fail targets count instructions from zero: 8 is the closing kInsEndOfMain, and 4 is the
    // kInsUniversalLast right after the advance, so a failed advance goes on at the same place as
    // a successful one.
    setProgram({{kInsFirstPattern, 8}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 4},
                {kInsUniversalLast}, {kInsActions}, {kInsSourceOperandSpaced}, {kInsStoreField},
                {kInsEndOfMain}});
  }

  // The slot is one character wider than the field, for the blank or line end after it: width 5 at
  // position 1 fills positions 1 to 6, so the next format starts at 7. Processing can change
  // slotWidth and outPosition, hence the compiled twins get the same starting values.
  void columnFormat(int index, int16_t start, int16_t width, int16_t position) {
    Format &f = stan_->formats[index];
    f.startColumn = start;
    f.fieldWidth = width;
    f.slotWidth = f.compiledSlotWidth = static_cast<int16_t>(width + 1);
    f.outPosition = f.compiledOutPosition = position;
    if (index > stan_->formatCount) stan_->formatCount = static_cast<int16_t>(index);
  }

  // Runs one record and returns its code. The input counts in interactive mode only and must fit
  // in kRawRecordSize with its terminator; otherwise the next record comes from stan_->inFile. A
  // test that wants another first call sets firstCall_ to 1 itself.
  int32_t proc(const std::string &input = "") {
    std::memset(record_, 0, sizeof record_);
    keys_[0] = aux_[0] = '\0';
    if (stan_->interactive) std::memcpy(raw_.data(), input.c_str(), input.size() + 1);
    return VORN_asProcStan(static_cast<VORN_StanHandle *>(stan_), record_, keys_.data(), aux_.data(),
                           &firstCall_, raw_.data());
  }

  // Replaces stan_->inFile without closing the old one, so a test that opens a second input closes
  // the first beforehand. Mode "rb" keeps CR and LF bytes as written on every platform.
  void openInput(const std::string &content, const char *mode = "r") {
    stan_->interactive = 0;
    stan_->inFile = cbFopen(dir_.write("input.txt", content).c_str(), mode);
  }

  void *openOutput() {
    stan_->outFile = cbFopen(dir_.file("out.txt").c_str(), "w");
    return stan_->outFile;
  }

  char record_[VORN_AS_RECORD_SIZE];
  std::vector<char> keys_, aux_, raw_;
  // In and out: 1 marks the first call, and a call that reads a record sets it to 0, even when
  // that record fails.
  int16_t firstCall_ = 1;
};

TEST_F(Records, RefusesAHandleWithoutTheTag) {
  std::memcpy(stan_->magic, "STAX", 4);
  EXPECT_EQ(proc("123"), 1);
  EXPECT_EQ(firstCall_, 1);
  // The tag is put back because TearDown passes this handle to VORN_asCloseStan and expects 0.
  std::memcpy(stan_->magic, "STAN", 4);
  EXPECT_EQ(VORN_asProcStan(nullptr, record_, keys_.data(), aux_.data(), &firstCall_, raw_.data()), 1);
}

TEST_F(Records, MissingBuffersAreNamedBesideTheHandleCode) {
  ConsoleCapture console;
  VORN_StanHandle *handle = static_cast<VORN_StanHandle *>(stan_);
  EXPECT_EQ(VORN_asProcStan(handle, record_, nullptr, aux_.data(), &firstCall_, raw_.data()), VORN_AS_BAD_HANDLE);
  EXPECT_EQ(console.text(), "VORN_asProcStan needs the record, keys, aux, first-call and raw-record buffers\n");
  EXPECT_EQ(firstCall_, 1);
}

TEST_F(Records, InteractiveRecordThroughTheProgramToKeysAndOutput) {
  copyFieldToStreetName();
  ConsoleCapture console;
  void *out = openOutput();
  ASSERT_EQ(proc("123 MAIN ST"), 0);
  EXPECT_EQ(firstCall_, 0);
  EXPECT_STREQ(record_, "123 MAIN ST\n");
  std::string key = std::string(stan_->processMatchKeyContents[0]);
  // SN starts at offset 12 of the key, after HN with 10 characters and PD with 2; the text itself
  // has 11 characters.
  EXPECT_EQ(key.substr(12, 11), "123 MAIN ST");
  stan_->keyCount = 1;
  stan_->keyName[0] = dupText("ADDR");
  ASSERT_EQ(proc("1 OAK AVE"), 0);
  EXPECT_EQ(std::string(keys_.data()), std::string(stan_->processMatchKeyContents[0]));
  EXPECT_EQ(std::string(keys_.data()).size(), static_cast<size_t>(stan_->processMatchKeyLength[0]));
  std::string lines = console.fileText(out);
  EXPECT_EQ(lines.substr(0, key.size() + 12), key + "123 MAIN ST\n");
}

TEST_F(Records, OutputLinesEndWithOneLineEndAndArePadded) {
  void *out = openOutput();
  ConsoleCapture console;
  std::strcpy(stan_->processMatchKeyContents[0], "ABC");
  writeOutputLine(stan_, 0, "XY\n");
  writeOutputLine(stan_, 0, "XY");
  // The size counts key and record but not the line end: ABCXY has 5 characters and gets 5 blanks
  // to reach 10. A size below the line's own length, such as 3, cuts nothing, and 0 asks for no
  // padding.
  stan_->outRecordSize = 10;
  writeOutputLine(stan_, 0, "XY\n");
  stan_->outRecordSize = 3;
  writeOutputLine(stan_, 0, "XY\n");
  stan_->outRecordSize = 0;
  // A last byte above 127 is text and has to stay, although it is negative where char is signed;
  // the trailing tab two lines below is dropped.
  writeOutputLine(stan_, 0, "JOS\xC9");
  writeOutputLine(stan_, 0, "1\xBD");
  writeOutputLine(stan_, 0, "XY\t");
  EXPECT_EQ(console.fileText(out), "ABCXY\nABCXY\nABCXY     \nABCXY\nABCJOS\xC9\nABC1\xBD\nABCXY\n");

  console.clear();  // lines and padding longer than the buffer they pass through
  std::string longRecord(2 * kWorkBufferSize + 3, 'R');
  writeOutputLine(stan_, 0, longRecord.c_str());
  stan_->outRecordSize = 3 * kWorkBufferSize;
  writeOutputLine(stan_, 0, "XY");
  std::string padded = "ABCXY" + std::string(3 * kWorkBufferSize - 5, ' ');
  EXPECT_EQ(console.fileText(out), "ABC" + longRecord + "\n" + padded + "\n");
}

TEST_F(Records, ColumnLayoutCutsEachProcessField) {
  copyFieldToStreetName();
  columnFormat(1, 1, 5, 1);
  columnFormat(2, 6, 3, 7);
  stan_->formats[1].next = 0;
  stan_->processFirstFormat[0] = 1;
  ASSERT_EQ(VORN_asSetNewFormats(static_cast<VORN_StanHandle *>(stan_)), 0);
  // The line ends with its last slot: position 7 plus a slot of 4, less 1, gives 10.
  EXPECT_EQ(stan_->runtime.lineLength[1], 10);
  ASSERT_EQ(proc("ABCDEFGH"), 0);
  EXPECT_STREQ(record_, "ABCDE FGH\n");
  EXPECT_STREQ(stan_->formattedFieldText[0], "ABCDE ");
  EXPECT_EQ(stan_->formats[1].textLength, 6);
  // Format 2 now heads the chain. The input ABC ends before column 6, so its 3 columns are blank,
  // and the last slot of the line closes with the line end.
  stan_->processFirstFormat[0] = 2;
  ASSERT_EQ(proc("ABC"), 0);
  EXPECT_STREQ(record_, "ABC      \n");
  EXPECT_STREQ(stan_->formattedFieldText[0], "   \n");
  ASSERT_EQ(proc("ABCDEFGH"), 0);
  EXPECT_STREQ(stan_->formattedFieldText[0], "FGH\n");
  EXPECT_EQ(VORN_asSetNewFormats(nullptr), 1);
}

TEST_F(Records, WholeLinesMoveLaterFormatsAndGrowTheCoveringOne) {
  copyFieldToStreetName();
  stan_->linesInRecord = 2;
  Format &lines = stan_->formats[1];
  lines.lineFrom = 1;
  lines.lineTo = 2;
  Format &later = stan_->formats[2];
  later.lineFrom = later.lineTo = 3;
  later.outPosition = later.compiledOutPosition = 1;
  stan_->formatCount = 2;
  stan_->processFirstFormat[0] = 1;
  lines.outPosition = lines.compiledOutPosition = 1;
  ASSERT_EQ(VORN_asSetNewFormats(static_cast<VORN_StanHandle *>(stan_)), 0);
  EXPECT_EQ(stan_->runtime.coveringFormat[1], 1);
  EXPECT_EQ(stan_->runtime.coveringFormat[2], 1);
  // CR LF becomes a single line end, so the lines take 12 and 6 characters. Format 1 grows to 18,
  // and the format after it moves from position 1 to 19.
  ASSERT_EQ(proc("123 MAIN ST\r\nAPT 4"), 0);
  EXPECT_STREQ(record_, "123 MAIN ST\nAPT 4\n");
  EXPECT_EQ(stan_->formats[1].slotWidth, 18);
  EXPECT_EQ(stan_->formats[2].outPosition, 19);
  EXPECT_STREQ(stan_->formattedFieldText[0], "123 MAIN ST\nAPT 4\n");
  EXPECT_EQ(field("SN"), "123 MAIN ST APT 4");
}

TEST_F(Records, CleanupInputExpandsTabsAndBlanksControlAndHighBytes) {
  copyFieldToStreetName();
  // The literal is split because D is a hex digit: written together, it would be read as part of
  // the escape before it.
  ASSERT_EQ(proc("AB\tC\xC8" "D\x01"), 0);
  EXPECT_STREQ(record_, "AB\tC\xC8" "D\x01\n");
  stan_->cleanupInput = 1;
  ASSERT_EQ(proc("AB\tC\xC8" "D\x01"), 0);
  // The tab after two characters becomes 6 blanks, up to the next multiple of 8; the bytes C8 and
  // 01 become one blank each.
  EXPECT_STREQ(record_, "AB      C D \n");
}

// What normalizing and the whole-line layout make of one line of a file,
// a character at a time: up to the record delimiter, tabs expanded and
// control and high bytes blanked under CLEANUPINPUT, cut after the first
// line break.
std::string laidOutLine(const std::string &line, char delimiter, bool cleanup) {
  std::string out;
  for (char ch : line + "\n") {
    // Compared as unsigned, since a high byte in a signed char is negative and would pass for a
    // control character.
    unsigned char c = static_cast<unsigned char>(ch);
    if (ch == delimiter) break;
    if (cleanup && ch == '\t') {
      // One blank is written before the length is tested: after 5 characters a tab gives 3 blanks,
      // after 8 it gives 8 more.
      do out += ' '; while (out.size() % 8 != 0);
      continue;
    }
    bool control = (c < 32 || c == 127) && ch != '\n' && ch != '\r' && ch != '\t';
    out += cleanup && (control || c >= 128) ? ' ' : ch;
    if (ch == '\n' || ch == '\r') break;
  }
  return out;
}

// Plain characters are copied eight at a time: a character that is not
// plain ends such a run wherever it stands in the line; a CR within a line
// read from a file ends the whole line's layout.
TEST_F(Records, EveryCharacterThatIsNotPlainIsSeenWhereverItStands) {
  copyFieldToStreetName();
  stan_->recordDelimiter = '#';
  // 24 characters make three runs of eight, so the inserted character falls on every place within
  // a run and also after the last one.
  const std::string plain = "12345 NORTH MAPLE AVENUE";
  std::vector<std::string> lines;
  // The blank and the tilde are the first and last printable ASCII characters and must pass
  // unchanged; 7F, just above the tilde, is a control character.
  for (char special : {'#', '\r', '\t', '\xC8', '\x01', '\x7F', '~', ' '}) {
    for (size_t at = 1; at <= plain.size(); ++at) {
      lines.push_back(plain);
      lines.back().insert(at, 1, special);
    }
  }
  for (bool cleanup : {false, true}) {
    stan_->cleanupInput = cleanup ? 1 : 0;
    std::string input;
    for (const std::string &line : lines) input += line + "\n";
    if (stan_->inFile != nullptr) cbFclose(stan_->inFile);
    openInput(input);
    for (const std::string &line : lines) {
      SCOPED_TRACE(::testing::Message() << "cleanup " << cleanup << ", line " << line);
      ASSERT_EQ(proc(), 0);
      EXPECT_EQ(std::string(record_), laidOutLine(line, '#', cleanup));
    }
  }
  std::string longLine(1000, 'Q');
  // The tab stands after 997 characters and becomes 3 blanks, up to 1000. Cleanup is still on from
  // the last pass of the loop, so the expected line is made with true.
  longLine[997] = '\t';
  cbFclose(stan_->inFile);
  openInput(longLine + "\n");
  ASSERT_EQ(proc(), 0);
  EXPECT_EQ(std::string(record_), laidOutLine(longLine, '#', true));
}

TEST_F(Records, ItemDelimitersKeepQuotedDelimitersTogether) {
  copyFieldToStreetName();
  stan_->itemDelimiter = ',';
  // With an item delimiter, startColumn is the number of the item, not a column. The widths of 1
  // are only a starting layout, which the items found then change.
  columnFormat(1, 1, 1, 1);
  columnFormat(2, 2, 1, 3);
  columnFormat(3, 3, 1, 5);
  stan_->formats[1].next = 2;
  stan_->formats[2].next = 3;
  stan_->processFirstFormat[0] = 1;
  ASSERT_EQ(VORN_asSetNewFormats(static_cast<VORN_StanHandle *>(stan_)), 0);
  // The quotes are dropped and the comma between them stays: B,C takes a slot of 4 at position 3,
  // which moves item 3 from position 5 to 7.
  ASSERT_EQ(proc("A,\"B,C\",D"), 0);
  EXPECT_STREQ(record_, "A B,C D");
  EXPECT_EQ(stan_->formats[2].outPosition, 3);
  EXPECT_EQ(stan_->formats[2].slotWidth, 4);
  EXPECT_EQ(stan_->formats[3].outPosition, 7);
  EXPECT_EQ(field("SN"), "A B C D");
  ConsoleCapture console;
  EXPECT_EQ(proc(""), 11);  // nothing consumed: the record is empty
}

// An item that the line does not hold leaves its process's field empty,
// whatever stands where its format was placed by the computed widths.
TEST_F(Records, AMissingItemGivesAnEmptyField) {
  copyFieldToStreetName();
  stan_->itemDelimiter = ',';
  for (int i = 1; i <= 3; ++i) columnFormat(i, static_cast<int16_t>(i), 1, static_cast<int16_t>(2 * i - 1));
  stan_->processFirstFormat[0] = 3;
  ASSERT_EQ(VORN_asSetNewFormats(static_cast<VORN_StanHandle *>(stan_)), 0);
  ASSERT_EQ(proc("LONGNAME,B,C"), 0);
  EXPECT_EQ(field("SN"), "C");
  // Item 3 is missing here, and its starting position 5 lies inside LONGNAME; text taken from
  // there would show up in SN.
  ASSERT_EQ(proc("LONGNAME,B"), 0);
  EXPECT_STREQ(record_, "LONGNAME B");
  EXPECT_EQ(field("SN"), "");

  // The same for a format on a line that the record does not have.
  stan_->linesInRecord = 2;
  for (int i : {1, 2}) stan_->formats[i].lineFrom = stan_->formats[i].lineTo = 1;
  stan_->formats[3].lineFrom = stan_->formats[3].lineTo = 2;
  stan_->formats[3].startColumn = 1;
  ASSERT_EQ(VORN_asSetNewFormats(static_cast<VORN_StanHandle *>(stan_)), 0);
  ASSERT_EQ(proc("LONGNAME,B\nC"), 0);
  EXPECT_EQ(field("SN"), "C");
  ASSERT_EQ(proc("LONGNAME,B"), 0);
  EXPECT_EQ(field("SN"), "");
}

TEST_F(Records, AnEmptyItemLineAddsNothingToTheRecord) {
  copyFieldToStreetName();
  stan_->itemDelimiter = ',';
  stan_->linesInRecord = 2;
  columnFormat(1, 1, 1, 1);
  columnFormat(2, 2, 1, 3);
  columnFormat(3, 1, 1, 5);
  for (int i : {1, 2}) stan_->formats[i].lineFrom = stan_->formats[i].lineTo = 1;
  stan_->formats[3].lineFrom = stan_->formats[3].lineTo = 2;
  ASSERT_EQ(VORN_asSetNewFormats(static_cast<VORN_StanHandle *>(stan_)), 0);
  // The second record is the line D,E and an empty line, which leaves neither a blank nor a line
  // end behind.
  openInput("A,B\nC\nD,E\n\n");
  ASSERT_EQ(proc(), 0);
  EXPECT_STREQ(record_, "A B C");
  ASSERT_EQ(proc(), 0);
  EXPECT_STREQ(record_, "D E");
}

TEST_F(Records, TestCountEndsTheRunAfterItsRecords) {
  copyFieldToStreetName();
  stan_->testCount = 2;
  EXPECT_EQ(proc("A"), 0);
  EXPECT_EQ(proc("B"), 0);
  ConsoleCapture console;
  // C is at hand, yet the call returns 11, the same code as the end of a file; the message tells
  // the two apart.
  EXPECT_EQ(proc("C"), 11);
  EXPECT_EQ(console.text(), "Number of records processed == TEST (minus any SKIPped)\n");
}

TEST_F(Records, FileInputToItsEndAndAnEmptyFile) {
  copyFieldToStreetName();
  openInput("1 OAK\n2 ELM\n");
  EXPECT_EQ(proc(), 0);
  EXPECT_STREQ(record_, "1 OAK\n");
  EXPECT_STREQ(raw_.data(), "1 OAK\n");
  EXPECT_EQ(proc(), 0);
  EXPECT_EQ(field("SN"), "2 ELM");
  {
    ConsoleCapture console;
    EXPECT_EQ(proc(), 11);
    EXPECT_EQ(console.text(), "");
  }
  cbFclose(stan_->inFile);
  openInput("");
  // The empty-file message depends on this flag: with 0, as above, the end of the input gives 11
  // without a word.
  firstCall_ = 1;
  ConsoleCapture console;
  EXPECT_EQ(proc(), 11);
  EXPECT_EQ(console.text(), "input file is empty\n");
}

TEST_F(Records, InputThatCannotBeReadIsReportedByItsCode) {
  copyFieldToStreetName();
  stan_->interactive = 0;
  stan_->inFile = nullptr;
  EXPECT_EQ(proc(), 2);

  stan_->lineDelimiter = '|';
  stan_->interactive = 1;
  ConsoleCapture console;
  EXPECT_EQ(proc("A|B"), 34);
  EXPECT_EQ(console.text(), "Interactive format for DelimiterLine not implemented\n");
}

// A first record that cannot be read still ends the first call: the end
// of the input after it is no empty file.
TEST_F(Records, AFaultyFirstRecordEndsTheFirstCall) {
  copyFieldToStreetName();
  stan_->recordType = 'B';
  stan_->recordDelimiter = '#';
  openInput(std::string(1023, 'X'), "rb");
  ConsoleCapture console;
  EXPECT_EQ(proc(), 8);
  EXPECT_EQ(firstCall_, 0);
  console.clear();
  EXPECT_EQ(proc(), 11);
  EXPECT_EQ(console.text(), "");
}

TEST_F(Records, LineDelimitersSplitOnePhysicalLineIntoRecordLines) {
  copyFieldToStreetName();
  stan_->lineDelimiter = '|';
  stan_->linesInRecord = 2;
  openInput("123 MAIN|APT 4\nNEXT|ONE\n");
  ASSERT_EQ(proc(), 0);
  EXPECT_STREQ(record_, "123 MAIN\nAPT 4\n");
  EXPECT_EQ(stan_->runtime.recordsRead, 1);
}

TEST_F(Records, BinaryRecordsByLengthAndByDelimiter) {
  copyFieldToStreetName();
  stan_->recordType = 'B';
  stan_->recordSize = 4;
  // Eight bytes make two records of 4. The CR in the first becomes a blank, and neither record
  // gets a line end.
  openInput("AB\rCDEFG", "rb");
  ASSERT_EQ(proc(), 0);
  EXPECT_STREQ(record_, "AB C");
  ASSERT_EQ(proc(), 0);
  EXPECT_STREQ(record_, "DEFG");
  ConsoleCapture console;
  EXPECT_EQ(proc(), 11);

  cbFclose(stan_->inFile);
  // The delimiter now decides where a record ends: 12 OAK has 6 characters although recordSize is
  // still 4.
  stan_->recordDelimiter = '#';
  openInput("12 OAK#" + std::string(1023, 'X') + "#", "rb");
  ASSERT_EQ(proc(), 0);
  EXPECT_STREQ(record_, "12 OAK");
  console.clear();
  EXPECT_EQ(proc(), 8);
  EXPECT_EQ(console.text().substr(0, 40), "Error: record exceeded max_size: XXXXXXX");
}

// BINARY item records expand their tabs, and count one record per line read.
TEST_F(Records, BinaryItemRecordsExpandTabsAndCountOnePerLine) {
  copyFieldToStreetName();
  stan_->recordType = 'B';
  stan_->recordSize = 3;
  stan_->itemDelimiter = ',';
  stan_->itemMode = 1;
  stan_->linesInRecord = 2;
  stan_->testCount = 4;
  // Lines are 3 bytes long and two make a record: A, tab, B and then C,D. The tab after one
  // character becomes 7 blanks. Two records count 4 lines read, which reaches testCount, so the
  // third call stops although six bytes remain.
  openInput("A\tBC,DE,FG,HI,JK,L", "rb");
  ASSERT_EQ(proc(), 0);
  EXPECT_STREQ(record_, "A       BC,D");
  ASSERT_EQ(proc(), 0);
  EXPECT_EQ(stan_->runtime.recordsRead, 4);
  ConsoleCapture console;
  EXPECT_EQ(proc(), 11);
  EXPECT_EQ(console.text(), "Number of records processed == TEST (minus any SKIPped)\n");
}

// A physical line longer than the reader takes, or a delimited record
// longer than its limit, is one failed record in every input mode: its
// rest is read and dropped, so the next call gives the next record.
struct LongRecordCase {
  const char *mode;
  char recordType;
  char lineDelimiter;
  char recordDelimiter;
  char itemDelimiter;
  int16_t linesInRecord;
  std::string input;
  std::vector<std::pair<int32_t, std::string>> calls;  // code, and the record when 0
};

TEST_F(Records, ALongLineIsOneFailedRecordInEveryMode) {
  const std::string longLine = "12 " + std::string(1100, 'X');
  // Each case puts good input after the failing record and expects it back whole. In "the first
  // line of two", line A belongs to the failed record and is dropped with it, so B and C come
  // next. In the record delimiter case three lines are allowed, but the # at the end of the
  // dropped text closes the record after two; if it were missed, B would be lost as the third
  // line.
  const LongRecordCase cases[] = {
      {"one line a record", 'U', 0, 0, 0, 1, longLine + "\n34 ELM\n", {{8, ""}, {0, "34 ELM\n"}}},
      {"a line that just fills the buffer", 'U', 0, 0, 0, 1, std::string(1025, 'X') + "\n34 ELM\n",
       {{8, ""}, {0, "34 ELM\n"}}},
      {"CR LF after a full buffer", 'A', 0, 0, 0, 1, std::string(1024, 'X') + "\r\n34 ELM\n",
       {{8, ""}, {0, "34 ELM\n"}}},
      {"the first line of two", 'U', 0, 0, 0, 2, longLine + "\nA\nB\nC\n", {{8, ""}, {0, "B\nC\n"}}},
      {"the second line of two", 'U', 0, 0, 0, 2, "A\n" + longLine + "\nB\nC\n", {{8, ""}, {0, "B\nC\n"}}},
      {"a record delimiter in the dropped rest", 'U', 0, '#', 0, 3, "A\n" + longLine + "#\nB#\n",
       {{8, ""}, {0, "B"}}},
      {"line delimiters", 'U', '|', 0, 0, 2, "A|" + longLine + "\nB|C\n", {{8, ""}, {0, "B\nC\n"}}},
      {"item mode", 'U', 0, 0, ',', 1, longLine + "\nB,C\n", {{8, ""}, {0, "B,C "}}},
      {"BINARY with a record delimiter", 'B', 0, '#', 0, 1, "12 OAK#" + longLine + "#34 ELM#",
       {{0, "12 OAK"}, {8, ""}, {0, "34 ELM"}}},
  };
  copyFieldToStreetName();
  for (const LongRecordCase &c : cases) {
    SCOPED_TRACE(c.mode);
    stan_->recordType = c.recordType;
    stan_->lineDelimiter = c.lineDelimiter;
    stan_->recordDelimiter = c.recordDelimiter;
    stan_->itemDelimiter = c.itemDelimiter;
    stan_->itemMode = c.itemDelimiter != 0;
    stan_->linesInRecord = c.linesInRecord;
    stan_->runtime.recordsRead = 0;
    if (stan_->inFile != nullptr) cbFclose(stan_->inFile);
    openInput(c.input, "rb");
    ConsoleCapture console;
    for (const auto &[code, record] : c.calls) {
      console.clear();
      EXPECT_EQ(proc(), code);
      if (code == 0) {
        EXPECT_EQ(record_, record);
      } else {
        // Only the beginning is compared, because the wording after it differs between the modes.
        EXPECT_EQ(console.text().substr(0, 7), "Error: ");
      }
    }
    // A failed record counts as read, so there is one for each call.
    EXPECT_EQ(stan_->runtime.recordsRead, static_cast<int32_t>(c.calls.size()));
    EXPECT_EQ(proc(), 11);
  }

  // Interactive input: the long line fails the record it belongs to.
  cbFclose(stan_->inFile);
  stan_->inFile = nullptr;
  stan_->recordType = 'U';
  stan_->recordDelimiter = stan_->lineDelimiter = stan_->itemDelimiter = 0;
  stan_->itemMode = 0;
  stan_->interactive = 1;
  stan_->linesInRecord = 2;
  ConsoleCapture console;
  EXPECT_EQ(proc("A\n" + longLine + "\nB"), 8);
  EXPECT_EQ(console.text(), "Error: too many chars in input line\n");
  EXPECT_EQ(proc("A\nB"), 0);
  EXPECT_STREQ(record_, "A\nB\n");
}

TEST_F(Records, KeyStringAndAuxiliaryOutput) {
  copyFieldToStreetName();
  stan_->keyCount = 2;
  stan_->keyName[0] = dupText("OTHER");
  // No process is named OTHER, so this key becomes 5 blanks, by its length; ADDR has no length set
  // and gives its whole match key.
  stan_->keyLength[0] = 5;
  stan_->keyName[1] = dupText("ADDR");
  std::strcpy(stan_->auxOutFileName, "aux.txt");
  AuxList *list = stan_->auxOutputList;
  list->count = 3;
  stan_->moveCount = 3;
  list->outputs[0].text = dupText("<");
  list->outputs[1].text = allocZeroed<char>(kOriginalRecordSize);
  std::strcpy(list->outputs[1].text, kOriginalRecordItem);
  std::strcpy(list->outputs[2].field, "SN");
  ASSERT_EQ(proc("9 ELM"), 0);
  std::string keys = keys_.data();
  EXPECT_EQ(keys.substr(0, 5), "     ");
  EXPECT_EQ(keys.substr(5), std::string(stan_->processMatchKeyContents[0]));
  // The three outputs are joined without separators: the literal, the record without its line end,
  // and SN without its padding.
  EXPECT_STREQ(aux_.data(), "<9 ELM9 ELM");
  // The keys' processes, found at the first record, serve the next.
  ASSERT_EQ(proc("12 OAK"), 0);
  keys = keys_.data();
  EXPECT_EQ(keys.substr(0, 5), "     ");
  EXPECT_NE(keys.find("12 OAK"), std::string::npos);
  EXPECT_EQ(keys.substr(5), std::string(stan_->processMatchKeyContents[0]));

  std::strcpy(list->outputs[2].field, "ZZ");
  ConsoleCapture console;
  EXPECT_EQ(proc("9 ELM"), 22);
  EXPECT_EQ(console.text(), "Match key field name not found\n");
}

TEST_F(Records, DebugWritesMatchedPatternsAndFieldsToTheOutputFile) {
  copyFieldToStreetName();
  stan_->debug = 1;
  void *out = openOutput();
  ConsoleCapture console;
  ASSERT_EQ(proc("OAK"), 0);
  std::string text = console.fileText(out);
  EXPECT_EQ(text.substr(0, 34), "Pattern matched: pattern\nSN = OAK\n");
}

TEST_F(Records, ASecondProcessOfTheSameLayoutReclassifiesTheTokens) {
  copyFieldToStreetName();
  // Both processes start at format 0, so the second works on the tokens of the first. Its own
  // class table gives ST the class S and the abbreviation SAINT, where the first process has class
  // T.
  addProcess(1, "NAME", "SN C 20 S\n", "ST SAINT S\n");
  Pattern *p = makePatterns(1, 1);
  p[0].operandClass[0] = 'S';
  PatternAction *a = addAction(0, kActionCopyA, 1);
  a->fromKind = kEntityOperand;
  std::strcpy(a->toField, "SN");
  // Here a failed advance or class test jumps to 8, the end, and so skips the actions.
  setProgram({{kInsFirstPattern, 8}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 8},
              {kInsClass, 8}, {kInsActions}, {kInsSourceAbbrev}, {kInsStoreField}, {kInsEndOfMain}},
             1);
  ASSERT_EQ(proc("ST"), 0);
  EXPECT_EQ(field("SN"), "ST");
  char name[21] = "";
  ASSERT_EQ(VORN_mkGet(context_, "NAME", "SN", name), 0);
  EXPECT_STREQ(name, "SAINT               ");
  EXPECT_EQ(tokenClass(1), 'S');
}

// A process that shares an earlier process's input through a format of
// its own still knows its field's length for the formatted-field action.
TEST_F(Records, AProcessSharingItsInputHasItsFormattedField) {
  copyFieldToStreetName();
  addProcess(1, "NAME", "SN C 20 S\n", "ST SAINT S\n");
  columnFormat(1, 1, 8, 1);
  // The same columns and position as format 1 under another number, so comparing the format
  // numbers alone would not show that the input is shared.
  columnFormat(2, 1, 8, 1);
  stan_->processFirstFormat[0] = 1;
  stan_->processFirstFormat[1] = 2;
  makePatterns(1, 1);
  PatternAction *a = addAction(0, kActionCopy, 1);
  a->fromKind = kEntityFormattedField;
  a->fromProcess = 1;
  std::strcpy(a->toField, "SN");
  setProgram({{kInsFirstPattern, 3}, {kInsActions}, {kInsFieldFromFormattedField}, {kInsEndOfMain}},
             1);
  ASSERT_EQ(proc("12 OAK"), 0);
  char name[21] = "";
  ASSERT_EQ(VORN_mkGet(context_, "NAME", "SN", name), 0);
  EXPECT_STREQ(name, "12OAK               ");
}

TEST_F(Records, MemoryFailuresAreReportedAndLeakNothing) {
  copyFieldToStreetName();
  columnFormat(1, 1, 5, 1);
  stan_->processFirstFormat[0] = 1;
  ASSERT_EQ(proc("OAK"), 0);  // the class table keeps its proximity results
  // Releases the token table, so that each pass of the sweep has to allocate it again.
  tkFreeToken(stan_->tkContext, 0);
  sweepAllocationFailures([&](long) {
    ConsoleCapture console;
    StanRuntimeState &state = stan_->runtime;
    int32_t layout = VORN_asSetNewFormats(static_cast<VORN_StanHandle *>(stan_));
    if (layout != 0) {
      // A failed layout leaves no line table behind, so the pass can end here without releasing
      // anything.
      EXPECT_EQ(layout, 1);
      EXPECT_EQ(state.lineLength, nullptr);
      EXPECT_EQ(console.text(), "VORNCB_Malloc failure in VORN_asSetNewFormats\n");
      return;
    }
    int32_t code = proc("OAK");
    EXPECT_TRUE(code == 0 || code == 12) << code;
    if (code == 12) {
      EXPECT_EQ(console.text(), "No memory available for loading token class. table\n");
    } else {
      EXPECT_EQ(field("SN"), "OAK");
    }
    tkFreeToken(stan_->tkContext, 0);
    for (void *table : {static_cast<void *>(state.lineLength), static_cast<void *>(state.lineFormats),
                        static_cast<void *>(state.coveringFormat)}) {
      cbFree(table);
    }
    // The pointers and the line count go back to zero together, so the next pass builds the tables
    // anew and frees none twice.
    state.lineLength = nullptr;
    state.lineFormats = nullptr;
    state.coveringFormat = nullptr;
    state.layoutLines = 0;
  });
}

TEST_F(Records, AProcessOrderNamingAMissingProcessGivesCode32) {
  copyFieldToStreetName();
  stan_->processCount = 2;
  // With two processes the valid numbers are 0 and 1, so 2 names none.
  stan_->processOrder[1] = 2;
  EXPECT_EQ(proc("OAK"), 32);
}

}  // namespace
}  // namespace vorn::testing
