// Whole standardizers from specification, pattern, classification and
// dictionary files: compiled by VORN_asStanComp and run record by record.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "runtime_fixture.h"
#include "support/console.h"
#include "support/temp_dir.h"
#include "vorn/matchkey.h"
#include "vorn/standardizer.h"

namespace vorn::testing {
namespace {

// Each row gives a word, its standard form and its class. Long and short spellings have rows of
// their own with the same form, so COPY_A gives ST for both STREET and ST. Words without a row,
// such as MAIN or OAK, are unknown and match '?'.
constexpr char kClasses[] =
    "STREET ST T\n"
    "ST ST T\n"
    "AVENUE AVE T\n"
    "AVE AVE T\n"
    "ROAD RD T\n"
    "RD RD T\n"
    "NORTH N D\n"
    "N N D\n"
    "SOUTH S D\n"
    "S S D\n"
    "APARTMENT APT U\n"
    "APT APT U\n"
    "UNIT UNIT U\n";

// The unit pattern has to come first: retyped to 0, its tokens no longer stand between the others.
// In "UNIT 9 15 OAK RD" this leaves 15, OAK and RD for the pattern "^ | ? | T"; otherwise UNIT
// would be in front. An address with a direction needs its own pattern, since a D token between
// number and name breaks the shorter one. SOUNDEX stands in the post section because it needs SN
// filled.
constexpr char kPatterns[] =
    "ADDR patterns\n"
    "\\POST_START\n"
    "SOUNDEX {SN} {SX}\n"
    "\\POST_END\n"
    "; a unit anywhere: its designator and number, then out of the way\n"
    "*U | &\n"
    "  COPY_A [1] {UT}\n"
    "  COPY [2] {UN}\n"
    "  RETYPE [1] 0\n"
    "  RETYPE [2] 0\n"
    "; house number, direction, street name and type\n"
    "^ | D | ? | T\n"
    "  COPY [1] {HN}\n"
    "  COPY_A [2] {PD}\n"
    "  COPY_S [3] {SN}\n"
    "  COPY_A [4] {ST}\n"
    "  EXIT\n"
    "^ | ? | T\n"
    "  COPY [1] {HN}\n"
    "  COPY_S [2] {SN}\n"
    "  COPY_A [3] {ST}\n"
    "  EXIT\n";

// The widths add up to 66, so the NAME part takes the first 66 characters of a joint key. With the
// 50 of ADDR this makes the 116 that the tests expect.
constexpr char kNameDictionary[] =
    "PR C 4 S\n"
    "FN C 15 S\n"
    "MN C 15 S\n"
    "LN C 20 S\n"
    "SF C 4 S\n"
    "FS C 4 S\n"
    "LS C 4 S\n";

// P marks titles, S suffixes and F first names. Middle and last names have no rows and are matched
// as unknown words. BOB keeps BOB as its standard form, so only the nickname table can turn it
// into ROBERT.
constexpr char kNameClasses[] =
    "MR MR P\n"
    "MRS MRS P\n"
    "DR DR P\n"
    "JR JR S\n"
    "SR SR S\n"
    "III III S\n"
    "JOHN JOHN F\n"
    "MARY MARY F\n"
    "ROBERT ROBERT F\n"
    "BOB BOB F\n";

constexpr char kNicknames[] = "BOB ROBERT\nBETTY ELIZABETH\n";

// Title and suffix are stored and retyped to 0 first, so the later patterns see just the name.
// Longer forms stand before shorter ones: in the subroutine, "? | \\, | F" would also match SMITH,
// MARY ANN and lose ANN. "F | + | +" takes one word per operand, while the '?' of "F | ?" would
// put LEE HARRIS into the last name as one run. The nickname goes through the variable nick, which
// is converted and then copied to FN.
constexpr char kNamePatterns[] =
    "NAME patterns\n"
    "\\POST_START\n"
    "SOUNDEX {FN} {FS}\n"
    "RSOUNDEX {LN} {LS}\n"
    "\\POST_END\n"
    "; a title in front and a suffix anywhere leave the name\n"
    "%1P\n"
    "  COPY_A [1] {PR}\n"
    "  RETYPE [1] 0\n"
    "*S\n"
    "  COPY_A [1] {SF}\n"
    "  RETYPE [1] 0\n"
    "; LAST, FIRST in a subroutine\n"
    "*\\,\n"
    "  CALL lastFirst\n"
    "  EXIT\n"
    "; FIRST MIDDLE LAST, the first name through the nicknames\n"
    "F | + | +\n"
    "  COPY [1] nick\n"
    "  CONVERT nick @nick.tbl ; nicknames\n"
    "  COPY nick {FN}\n"
    "  COPY [2] {MN}\n"
    "  COPY [3] {LN}\n"
    "  EXIT\n"
    "F | ?\n"
    "  COPY [1] {FN}\n"
    "  COPY [2] {LN}\n"
    "  EXIT\n"
    "\\SUB lastFirst\n"
    "? | \\, | F | ?\n"
    "  COPY [1] {LN}\n"
    "  COPY [3] {FN}\n"
    "  COPY [4] {MN}\n"
    "  RETURN\n"
    "? | \\, | F\n"
    "  COPY [1] {LN}\n"
    "  COPY [3] {FN}\n"
    "\\END_SUB\n";

// Holds one match key context, at most one open standardizer and the buffers passed to every call.
// A test writes its own files over the defaults if it needs to, calls compile(), then proc() for
// each record, and reads the results from the match key with field() or from the buffers.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("ADDR.DCT", kAddressDictionary);
    dir_.write("ADDR.CLS", kClasses);
    dir_.write("ADDR.PAT", kPatterns);
    dir_.write("NAME.DCT", kNameDictionary);
    dir_.write("NAME.CLS", kNameClasses);
    dir_.write("NAME.PAT", kNamePatterns);
    dir_.write("nick.tbl", kNicknames);
    ASSERT_EQ(VORN_mkInit(&context_), 0);
    // The buffers have the sizes that the interface names and start out as empty strings.
    keys_.assign(VORN_AS_KEYS_SIZE, '\0');
    aux_.assign(VORN_AS_AUX_SIZE, '\0');
    raw_.assign(VORN_AS_RAW_SIZE, '\0');
  }

  void TearDown() override {
    // The standardizer was compiled on the context, so it is closed first. A test that closes its
    // own handle must set stan_ to nullptr, or it would be closed twice here.
    if (stan_ != nullptr) {
      EXPECT_EQ(VORN_asCloseStan(stan_), 0);
    }
    VORN_mkClose(context_);
  }

  // The default key length of 50 is that of ADDR alone. The specification is named without a path,
  // which works because the temporary folder is the current one. A failed ASSERT here ends only
  // this helper, so the caller carries on.
  void compile(const std::string &spec, int16_t wantedKeyLength = 50) {
    dir_.write("ADDR.STN", spec);
    int16_t keyLength = 0;
    ASSERT_EQ(VORN_asStanComp("ADDR.STN", &stan_, context_, &keyLength), 0) << console_.text();
    EXPECT_EQ(keyLength, wantedKeyLength);
  }

  int32_t proc(const std::string &input = "") {
    std::string record(VORN_AS_RECORD_SIZE, '\0');
    // The outputs are emptied first, so that text from the record before cannot pass for a result
    // of this one.
    keys_[0] = aux_[0] = '\0';
    // raw_ works both ways: it brings in the text of an interactive record and, with an input
    // file, receives the line read. The input has to be shorter than VORN_AS_RAW_SIZE to leave
    // room for the terminator.
    std::copy(input.begin(), input.end(), raw_.begin());
    raw_[input.size()] = '\0';
    return VORN_asProcStan(stan_, record.data(), keys_.data(), aux_.data(), &firstCall_, raw_.data());
  }

  // Blanks are removed at both ends because numbers such as HN are right-justified: nine blanks
  // and a 1 are read as "1". The buffer of 64 is ample for the widest field here, which has 20
  // characters.
  std::string field(const char *name, const char *dictionary = "ADDR") {
    char value[64] = "";
    EXPECT_EQ(VORN_mkGet(context_, dictionary, name, value), 0);
    std::string text = value;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
  }

  ConsoleCapture console_;
  TempDir dir_;
  // Initialized from dir_, so it must be declared after it; being later, it is also destroyed
  // before the folder object.
  CurrentFolder inFolder_{dir_.path()};
  VORN_MatchKeyContext *context_ = nullptr;
  VORN_StanHandle *stan_ = nullptr;
  std::vector<char> keys_, aux_, raw_;
  // Passed by address to every call, so what the engine leaves in it carries over to the next
  // record, even after a new compile, as no test sets it back.
  int16_t firstCall_ = 1;
};

TEST_F(EndToEnd, InteractiveAddressesBecomeMatchKeys) {
  compile("STANDARDIZE ADDR\nINTERACTIVE\nRECORD 80\n");
  // The lower-case row must come out in upper case. NOWHERE matches no pattern, which is no error:
  // the call returns 0, and all fields are empty, with nothing left of the record before. OLD MILL
  // gives O435 from O, L, D and M, as the code ends at four characters.
  struct Case {
    const char *input;
    const char *house, *direction, *name, *type, *unitType, *unit, *soundex;
  } cases[] = {
      {"123 N MAIN STREET", "123", "N", "MAIN", "ST", "", "", "M500"},
      {"4512 south old mill road apt 4b", "4512", "S", "OLD MILL", "RD", "APT", "4B", "O435"},
      {"77 Elm Ave", "77", "", "ELM", "AVE", "", "", "E450"},
      {"UNIT 9 15 OAK RD", "15", "", "OAK", "RD", "UNIT", "9", "O200"},
      {"NOWHERE", "", "", "", "", "", "", ""},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(proc(c.input), 0) << c.input;
    EXPECT_EQ(field("HN"), c.house) << c.input;
    EXPECT_EQ(field("PD"), c.direction) << c.input;
    EXPECT_EQ(field("SN"), c.name) << c.input;
    EXPECT_EQ(field("ST"), c.type) << c.input;
    EXPECT_EQ(field("UT"), c.unitType) << c.input;
    EXPECT_EQ(field("UN"), c.unit) << c.input;
    EXPECT_EQ(field("SX"), c.soundex) << c.input;
    // The key has its full length even for NOWHERE, since empty fields are filled with blanks.
    EXPECT_EQ(std::string(keys_.data()).size(), 50u);
  }
}

TEST_F(EndToEnd, FileInputWritesOneOutputLinePerRecord) {
  dir_.write("in.txt", "1 MAIN ST\n2 N OAK AVE\n");
  compile("STANDARDIZE ADDR\nRECORD 80\nINFILE in.txt\nOUTFILE out.txt\n");
  EXPECT_EQ(proc(), 0);
  // With an input file, raw_ returns the line with its newline.
  EXPECT_EQ(std::string(raw_.data()), "1 MAIN ST\n");
  EXPECT_EQ(proc(), 0);
  // Both lines are used up, and 11 reports the end of the input.
  EXPECT_EQ(proc(), 11);
  // Closed before out.txt is read, so that the output is complete. Clearing stan_ keeps TearDown
  // from closing it again.
  ASSERT_EQ(VORN_asCloseStan(stan_), 0);
  stan_ = nullptr;
  // The widths are 10 for HN, 2 for PD, 20 for SN, 4 for ST, 10 for UT and UN together, and 4 for
  // SX, 50 in all. The raw line follows directly.
  std::string key1 = std::string(9, ' ') + "1" + "  " + "MAIN" + std::string(16, ' ') + "ST  " +
                     std::string(10, ' ') + "M500";
  std::string key2 = std::string(9, ' ') + "2" + "N " + "OAK" + std::string(17, ' ') + "AVE " +
                     std::string(10, ' ') + "O200";
  EXPECT_EQ(readFile(dir_.file("out.txt")), key1 + "1 MAIN ST\n" + key2 + "2 N OAK AVE\n");
}

TEST_F(EndToEnd, TwoProcessesOnColumnsWithSubroutinesConversionsAndAuxiliaryOutput) {
  // The pairs are start and length: the name has columns 1 to 30 and the address the 40 from
  // column 31. The strip list leaves out the comma, which the LAST, FIRST pattern has to find as a
  // token.
  compile("STANDARDIZE NAME (1 30)\n"
          "STRIPLIST \" .'`\"\n"
          "STANDARDIZE ADDR (31 40)\n"
          "RECORD 80\n"
          "INTERACTIVE\n"
          "AUXOUTFILE aux.txt\n"
          "MOVE {LN} \"|\" ORIGINAL_RECORD\n",
          116);
  ASSERT_EQ(VORN_asSetNewFormats(stan_), 0);
  struct Case {
    const char *name;
    // FS codes the first name from the front and LS the last name from its end: ADAMS is read as
    // SMADA and gives S530. "bob" is coded after the nickname conversion, hence R163 for ROBERT.
    const char *title, *first, *middle, *last, *suffix, *firstCode, *lastCode;
  } cases[] = {
      {"MR JOHN QUINCY ADAMS JR", "MR", "JOHN", "QUINCY", "ADAMS", "JR", "J500", "S530"},
      {"SMITH, MARY ANN", "", "MARY", "ANN", "SMITH", "", "M600", "H352"},
      {"DR JONES, ROBERT", "DR", "ROBERT", "", "JONES", "", "R163", "S520"},
      {"bob lee harris iii", "", "ROBERT", "LEE", "HARRIS", "III", "R163", "S600"},
      {"MARY KING", "", "MARY", "", "KING", "", "M600", "G520"},
  };
  for (const Case &c : cases) {
    std::string name = c.name;
    // Padded to 30 so that the address begins at column 31.
    std::string record = name + std::string(30 - name.size(), ' ') + "123 N MAIN ST";
    ASSERT_EQ(proc(record), 0) << c.name;
    EXPECT_EQ(field("PR", "NAME"), c.title) << c.name;
    EXPECT_EQ(field("FN", "NAME"), c.first) << c.name;
    EXPECT_EQ(field("MN", "NAME"), c.middle) << c.name;
    EXPECT_EQ(field("LN", "NAME"), c.last) << c.name;
    EXPECT_EQ(field("SF", "NAME"), c.suffix) << c.name;
    EXPECT_EQ(field("FS", "NAME"), c.firstCode) << c.name;
    EXPECT_EQ(field("LS", "NAME"), c.lastCode) << c.name;
    EXPECT_EQ(field("HN"), "123");
    EXPECT_EQ(field("SN"), "MAIN");
    std::string keys = keys_.data();
    ASSERT_EQ(keys.size(), 116u);
    EXPECT_EQ(keys.substr(0, 4), std::string(c.title) + std::string(4 - std::string(c.title).size(), ' '));
    // The ADDR key starts right after the 66 characters of NAME, with the house number
    // right-justified in 10.
    EXPECT_EQ(keys.substr(66, 10), "       123");
    // LN is written without its trailing blanks, but the original record keeps the padding between
    // name and address.
    EXPECT_EQ(std::string(aux_.data()), std::string(c.last) + "|" + record);
  }
}

// One pattern of the language at a time, compiled and run on a record:
// what the first operand (or the one named) leaves in SN.
TEST_F(EndToEnd, PatternLanguageConstructs) {
  struct Case {
    // A positive number counts from the front and a negative one from the end: "%2?" takes the
    // second run of unknown words, ELM PINE, and "%-1^" the last number, 14. A bare 2 or a range
    // picks words inside a run, so "(2:3)" of OLD GRIST MILL is GRIST and MILL. With '#' the last
    // fit counts: "#?" finds ELM, but "#? | ^" finds OAK, the only word with a number behind it.
    const char *pattern;
    // COPY joins the words of an operand without blanks, as in GRISTMILL, and COPY_S keeps them
    // apart.
    const char *action;
    // A newline splits the record into two lines, and the operand n matches that break. "OAK AVE"
    // on one line therefore fails "? | n | T".
    const char *input;
    // Empty where the pattern must not match, as for 50 against "[{} > 100]".
    const char *street;
  } cases[] = {
      {"!T | T", "COPY [1] {SN}", "OAK ST", "OAK"},
      {"!T | T", "COPY [1] {SN}", "AVE ST", ""},
      {"*!^", "COPY [1] {SN}", "12 14 OAK", "OAK"},
      {"*?", "COPY_S [1] {SN}", "12 N OAK ELM", "OAK ELM"},
      {"%2?", "COPY_S [1] {SN}", "OAK 12 ELM PINE", "ELM PINE"},
      {"%-1^", "COPY [1] {SN}", "12 OAK 14", "14"},
      {"#?", "COPY_S [1] {SN}", "OAK 12 ELM", "ELM"},
      {"#? | ^", "COPY_S [1] {SN}", "OAK 12 ELM", "OAK"},
      {"+ | +", "COPY [2] {SN}", "OLD MILL", "MILL"},
      {"2", "COPY [1] {SN}", "OLD GRIST MILL", "GRIST"},
      {"(2:3)", "COPY [1] {SN}", "OLD GRIST MILL", "GRISTMILL"},
      {"(-1)", "COPY [1] {SN}", "OLD GRIST MILL", "MILL"},
      {"? | $", "COPY [1] {SN}", "OAK", "OAK"},
      {"? | $", "COPY [1] {SN}", "OAK 12", ""},
      {"^ | ? = \"MAIN\", \"OAK\"", "COPY [2] {SN}", "12 OAK", "OAK"},
      {"^ | ? = \"MAIN\", \"OAK\"", "COPY [2] {SN}", "12 ELM", ""},
      {"^ [{} > 100] | ?", "COPY [2] {SN}", "150 OAK", "OAK"},
      {"^ [{} > 100] | ?", "COPY [2] {SN}", "50 OAK", ""},
      {"& | ?", "COPY [1] {SN}", "4B OAK", "4B"},
      {"? | n | T", "COPY [3] {SN}", "OAK\nAVE", "AVE"},
      {"? | n | T", "COPY [3] {SN}", "OAK AVE", ""},
      {"%2n | **", "COPY_S [2] {SN}", "OAK ELM\nAPT 4", "APT 4"},
      {"%-1n | **", "COPY_S [2] {SN}", "OAK ELM\nAPT 4", "APT 4"},
      {"%1n | **", "COPY_S [2] {SN}", "OAK ELM\nAPT 4", "OAK ELM APT 4"},
      {"** | T", "COPY_S [1] {SN}", "OLD MILL RD", "OLD MILL"},
      {"^ | ** | T", "COPY_S [2] {SN}", "12 OLD MILL RD", "OLD MILL"},
      {"D | **", "COPY_S [2] {SN}", "N OLD MILL", "OLD MILL"},
      {"^ | n | **", "COPY_S [3] {SN}", "12\nOLD MILL RD", "OLD MILL RD"},
      {"^ | n | ** | T", "COPY_S [3] {SN}", "12\nOLD MILL RD", "OLD MILL"},
      {"^ | n | ** | T = \"AVE\"", "COPY_S [3] {SN}", "12\nOLD RD AVE", "OLD RD"},
      {"** | n | **", "COPY_S [3] {SN}", "12\nOLD MILL", "OLD MILL"},
      {"^ | n | *T = \"AVE\"", "COPY [3] {SN}", "12\nOLD RD AVE", "AVE"},
      {"^ | n | *T", "COPY [3] {SN}", "12\nRD AVE", "RD"},
      {"^ | n | *T = \"AVE\" | ?", "COPY [4] {SN}", "12\nRD AVE OAK", "OAK"},
      {"^ | n | *T = \"AVE\" | ?", "COPY [4] {SN}", "12\nRD AVE", ""},
      {"#^ | n | *T = \"AVE\"", "COPY [3] {SN}", "12\nOLD RD AVE", "AVE"},
      {"#n | *T = \"AVE\"", "COPY [2] {SN}", "OLD RD\nST AVE", "AVE"},
      {"#n | *T", "COPY [2] {SN}", "OLD RD\nELM AVE", "AVE"},
      {"** | n | *T", "COPY [3] {SN}", "OLD RD\nELM AVE", "AVE"},
  };
  for (const Case &c : cases) {
    dir_.write("ADDR.PAT", std::string("ADDR patterns\n") + c.pattern + "\n  " + c.action + "\n");
    compile("STANDARDIZE ADDR\nINTERACTIVE\nRECORD 80\nLINESINREC 2\n");
    ASSERT_EQ(proc(c.input), 0) << c.pattern;
    EXPECT_EQ(field("SN"), c.street) << c.pattern << " on " << c.input;
    // Closed in each round, because compile() overwrites stan_ and would lose an open handle.
    ASSERT_EQ(VORN_asCloseStan(stan_), 0);
    stan_ = nullptr;
  }
}

TEST_F(EndToEnd, ARunOfThirtyUnknownWordsStopsAPositionSearch) {
  dir_.write("ADDR.PAT", "ADDR patterns\n%1?\n  COPY [1] {SN}\n");
  compile("STANDARDIZE ADDR\nINTERACTIVE\nRECORD 80\n");
  std::string words;
  // Makes QA to QZ and then QA to QD, all without a row in the classification, so they form a
  // single run of 30.
  for (int i = 0; i < 30; ++i) words += std::string("Q") + static_cast<char>('A' + i % 26) + " ";
  // Drops what the compile may have printed, as the message below is compared in full.
  console_.clear();
  EXPECT_EQ(proc(words), 18);
  EXPECT_EQ(console_.text(), "too many alpha tokens in one line - probable error\n");
}

TEST_F(EndToEnd, AHandleOfAFailedCompileProcessesNothing) {
  dir_.write("ADDR.STN", "STANDARDIZE ADDR\nINTERACTIVE\nRECORD 80\n");
  for (const char *missing : {"ADDR.CLS", "ADDR.DCT", "ADDR.PAT"}) {
    // The file is put back at the end of the round, so that each compile lacks exactly one file.
    std::string saved = readFile(dir_.file(missing));
    std::remove(missing);
    int16_t keyLength = 0;
    // Called directly, since compile() insists on success. A failed compile still gives a handle:
    // it answers a record with 1 and has to be closed like any other.
    ASSERT_EQ(VORN_asStanComp("ADDR.STN", &stan_, context_, &keyLength), 1) << missing;
    EXPECT_EQ(proc("123 MAIN ST"), 1) << missing;
    EXPECT_EQ(VORN_asCloseStan(stan_), 0);
    stan_ = nullptr;
    dir_.write(missing, saved);
  }
}

// Random pattern files that compile, run over random records of classified
// words: every program the compiler emits must end on every record.
TEST_F(EndToEnd, RandomPatternsOverRandomRecords) {
  const char *operands[] = {"?", "^", "T", "D", "U", "*T", "*?", "!T", "**", "&", "+", "2", "(1:2)",
                            "(-1)", "$", "n", "*^", "T = \"ST\", \"AVE\"", "^ [{} > 10]"};
  // The draws below use 8 for this list and for the actions and 12 for the words, so a new entry
  // needs a new number there; the operands are counted by sizeof. "3*" is completed with T and
  // stands alone on its line.
  const char *firsts[] = {"", "*", "#", "%1", "%-1", "%2n | ", "%-1n | ", "3*"};
  const char *actions[] = {"COPY [1] {SN}", "COPY_S [1] {SN}", "COPY_A [1] {ST}", "RETYPE [1] 0",
                           "RETYPE [1] ?", "CONCAT [1] {SN}", "PREFIX [1] {UN}", "EXIT"};
  const char *words[] = {"12", "N", "OAK", "ST", "AVE", "APT", "4B", "OLD", "MILL", "\n", "-", "#"};
  // The fixed seed gives the same files and records in every run, so a failure can be repeated.
  std::mt19937 random(7);
  int compiled = 0;
  for (int file = 0; file < 800; ++file) {
    std::string text = "ADDR patterns\n";
    for (int line = 0; line < 3; ++line) {
      std::string pattern = firsts[random() % 8];
      if (pattern == "3*") {
        pattern += "T";
      } else {
        int count = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < count; ++k) {
          if (k > 0) pattern += " | ";
          pattern += operands[random() % (sizeof operands / sizeof operands[0])];
        }
      }
      text += pattern + "\n  " + actions[random() % 8] + "\n  " + actions[random() % 8] + "\n";
    }
    dir_.write("ADDR.PAT", text);
    dir_.write("ADDR.STN", "STANDARDIZE ADDR\nINTERACTIVE\nRECORD 80\nLINESINREC 2\n");
    int16_t keyLength = 0;
    // Many random patterns are not valid. Those are passed over, but their handle is still closed
    // below.
    if (VORN_asStanComp("ADDR.STN", &stan_, context_, &keyLength) == 0) {
      ++compiled;
      for (int record = 0; record < 40; ++record) {
        std::string input;
        // Draws 0 to 8 words, so empty records occur as well.
        for (int w = static_cast<int>(random() % 9); w > 0; --w) input += std::string(words[random() % 12]) + " ";
        int32_t code = proc(input);
        EXPECT_TRUE(code == 0 || code == 11) << code << "\n" << text << "\n" << input;
      }
    }
    ASSERT_EQ(VORN_asCloseStan(stan_), 0);
    stan_ = nullptr;
    console_.clear();
  }
  // Without this floor the test could pass with hardly any program having been run.
  EXPECT_GT(compiled, 100) << compiled;
}

// Random bytes, biased towards the characters that steer layouts and
// tokens, through every input layout: nothing may crash or loop.
TEST_F(EndToEnd, RandomRecordsInEveryLayout) {
  const char *layouts[] = {
      "STANDARDIZE NAME (1 30)\nSTANDARDIZE ADDR (31 40)\nRECORD 80\nINTERACTIVE\nCLEANUPINPUT\n",
      "STANDARDIZE NAME (1 2)\nSTANDARDIZE ADDR (3 2)\nRECORD 80\nINTERACTIVE\nDELIMITER ITEM COMMA\n",
      "STANDARDIZE NAME LINE 1 (1 30)\nSTANDARDIZE ADDR LINE 2 (1 60)\nRECORD 80\nINTERACTIVE\n"
      "LINESINREC 2\n",
      "STANDARDIZE NAME\nSTANDARDIZE ADDR\nRECORD 80\nINTERACTIVE\nTYPE BINARY\n"
      "DELIMITER RECORD NEWLINE\n",
  };
  const char steering[] = " ,\"\t\r\n-/#&()0123456789ABCSTNRW";
  std::mt19937 random(20261222);
  for (const char *layout : layouts) {
    // Every layout runs both NAME and ADDR, hence 116.
    compile(layout, 116);
    ASSERT_EQ(VORN_asSetNewFormats(stan_), 0);
    for (int record = 0; record < 300; ++record) {
      // Up to 1199 characters, far beyond the record length of 80.
      std::string input(random() % 1200, ' ');
      for (char &c : input) {
        // Two of three characters come from the steering set, where the - 1 leaves out the
        // terminator. The rest are 1 to 255 and not 0, which would end the record early.
        c = random() % 3 != 0 ? steering[random() % (sizeof steering - 1)]
                              : static_cast<char>(1 + random() % 255);
      }
      int32_t code = proc(input);
      // Bad input may be refused with one of these codes, such as 18 for too many unknown words;
      // another code fails the test.
      EXPECT_TRUE(code == 0 || code == 8 || code == 11 || code == 18) << code;
    }
    ASSERT_EQ(VORN_asCloseStan(stan_), 0);
    stan_ = nullptr;
    console_.clear();
  }
}

}  // namespace
}  // namespace vorn::testing
