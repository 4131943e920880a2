// Classifying tokens: shape classes under the mode flags, the table by
// exact lookup and accepted proximity, the table's row check, and the OCR
// correction.
#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "frame/text.h"
#include "tables/lookup.h"
#include "tokenizer/classify.h"
#include "tokenizer_fixture.h"

namespace vorn::testing {
namespace {

// Each flag allows one class of mixed token: A gives <, N gives >, M gives @ and S gives ~.
// Without its flag the token falls to !, so A12 is < under UNAMS and ! under UNMS. Plain numbers
// are ^ with or without flags.
TEST_F(TokenizerTest, ShapeClasses) {
  struct Case {
    const char *text;
    const char *mode;
    char tokenClass;
  } cases[] = {
      {"123", "", '^'},       {"123", "UNAMS", '^'},  {"A12", "UNAMS", '<'}, {"12A", "UNAMS", '>'},
      {"A1B", "UNAMS", '@'},  {"1A2", "UNAMS", '@'},  {"*12", "UNAMS", '~'}, {"A12", "UNMS", '!'},
      {"12A", "UAMS", '!'},   {"A1B", "UNAS", '!'},   {"*12", "UNAM", '!'},  {"ST*", "UNAMS", '<'},
      {"ST**", "UNAMS", '<'}, {"12*A", "UNAMS", '>'}, {"A-1", "UNAMS", '<'}, {"\xC9T\xC9", "UNAMS", '?'},
  };
  for (const Case &c : cases) EXPECT_EQ(classify(c.text, c.mode).tokenClass, c.tokenClass) << c.text << " " << c.mode;
}

// Weight 0 goes with an exact hit, where closeMatch repeats the word as typed; ocrText stays empty
// without the O flag.
TEST_F(TokenizerTest, WordFoundInTheTable) {
  Token token = classify("st");
  EXPECT_EQ(token.tokenClass, 'T');
  EXPECT_STREQ(token.abbreviation, "ST");
  EXPECT_EQ(token.weight, 0.0f);
  EXPECT_STREQ(token.closeMatch, "st");
  EXPECT_STREQ(token.ocrText, "");
  EXPECT_EQ(token.length, 2);
}

// An old class must not survive: the - set beforehand gives way to ~. The last call checks that a
// mode holding an unknown letter, X, is refused.
TEST_F(TokenizerTest, ClassifyResetsTheClassFirst) {
  Token token = {};
  copyTextInto(token.value, "-");
  token.tokenClass = '-';
  ASSERT_EQ(tkClassify(registry, &token, kClassTable, "UNAMS", 1), 0);
  EXPECT_EQ(token.tokenClass, '~');
  classify("A", "UX", kTkBadMode);
}

TEST_F(TokenizerTest, ProximityCandidatesNeedTheirAcceptanceScore) {
  ASSERT_EQ(loadClassTable("MARTHA MARTHA F\nMARHTB MB G 800\nMARHTC MC H 800.1\n"), 0);
  EXPECT_EQ(tblScore("MARTHA", "MARHTA", 'C', 0), 850.0f);
  EXPECT_EQ(tblScore("MARHTB", "MARHTA", 'C', 0), 800.0f);
  EXPECT_EQ(tblScore("MARHTC", "MARHTA", 'C', 0), 800.0f);
  // The best score does not win by itself: each candidate is held against the acceptance score of
  // its own row. MARHTB at 250 + 250 + 300 = 800 meets its 800 exactly, which is enough, and
  // weight takes that score.
  Token token = classify("MARHTA");  // MARTHA (850, needs 899.9) first, then MARHTB
  EXPECT_EQ(token.tokenClass, 'G');
  EXPECT_STREQ(token.abbreviation, "MB");
  EXPECT_STREQ(token.closeMatch, "MARHTB");
  EXPECT_STREQ(token.value, "MARHTA");
  EXPECT_FLOAT_EQ(token.weight, 800.0f);

  // With MARHTB gone no candidate passes, since 800 misses 800.1 by a tenth. The token is then ?,
  // with weight 0 and its own text as closeMatch.
  ASSERT_EQ(loadClassTable("MARTHA MARTHA F\nMARHTC MC H 800.1\n"), 0);
  token = classify("MARHTA");
  EXPECT_EQ(token.tokenClass, '?');
  EXPECT_EQ(token.weight, 0.0f);
  EXPECT_STREQ(token.closeMatch, "MARHTA");
}

// MARTHA would score 850 for MARHTA, but without a fourth column there are no acceptance scores
// and a near match is not taken.
TEST_F(TokenizerTest, TableOfThreeColumnsClassifiesByExactLookupOnly) {
  ASSERT_EQ(loadClassTable("MARTHA MARTHA F\nSMITH SMITH N\n"), 0);
  EXPECT_EQ(classify("MARHTA").tokenClass, '?');
  EXPECT_EQ(classify("smith").tokenClass, 'N');
}

TEST_F(TokenizerTest, ClassTableRowCheck) {
  struct Case {
    const char *content;
    int code;
    int row;
  } cases[] = {
      {"ST ST T\nAVE AVE T 0\nRD RD T 900\nLN LN T 12.5\n", kTkOk, 0},
      {"AVE AVE T\nST ST TT\n", kTkInvalidEntry, 2},
      {"\\FORMAT\\ SORT=N\nST ST T\nAVE AVE TT\n", kTkInvalidEntry, 2},
      {"ST ST T\nAVE AVE TT\n", kTkInvalidEntry, 1},  // the row of the sorted table
      {"ST ST T 900.5\n", kTkInvalidEntry, 1},
      {"ST ST T -1\n", kTkInvalidEntry, 1},
      {"ST ST T high\n", kTkInvalidEntry, 1},
      {"ST\n", kTkInvalidEntry, 1},
      {"ST ST\n", kTkInvalidEntry, 1},
      {"A A A\nAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA X Y\n", kTkInvalidEntry, 2},
      {"A AAAAAAAAAAAAAAAAAAAAAAAAAA Y\n", kTkInvalidEntry, 1},
      {"\\FORMAT\\ SORT=Q\nA A A\n", kTkTableFormat, 0},
      {"A \"A A\n", kTkTableFormat, 0},
      {"", kTkTableFormat, 0},
  };
  for (const Case &c : cases) {
    // Starting from -1 shows that the loader sets row even when it has none to name: 0 goes with
    // success and with format errors, while entry errors count from 1 in the loaded order. A bad
    // AVE after ST is row 1 once sorted, but row 2 under SORT=N.
    int row = -1;
    EXPECT_EQ(loadClassTable(c.content, &row), c.code) << c.content;
    EXPECT_EQ(row, c.row) << c.content;
  }
  loadClassTable("ST ST T\nAVE AVE TT\n");
  EXPECT_NE(registry->tables, nullptr);  // a row in error leaves the table loaded
  std::string wide;
  for (int i = 0; i < 51; ++i) wide += "w ";
  EXPECT_EQ(loadClassTable(wide + "\n"), kTkTableTooLarge);
  int row;
  EXPECT_EQ(tkLoadClassTable(registry, "other", dir.file("none.cls").c_str(), &row), kTkTableNotFound);
}

TEST_F(TokenizerTest, ClassTableLoadingOutOfMemoryGivesThree) {
  std::string path = dir.write("t.cls", "ST ST T\n");
  sweepAllocationFailures([&](long) {
    TableRegistry *fresh = nullptr;
    // A run that fails this early has nothing to free. Later runs free the registry whatever the
    // load returned, because the sweep counts live blocks; kTkOk must be allowed for the last run,
    // in which nothing fails.
    if (tblCreateRegistry(&fresh) != 0) return;
    int row;
    int code = tkLoadClassTable(fresh, "c", path.c_str(), &row);
    EXPECT_TRUE(code == kTkOk || code == kTkNoMemory) << code;
    tblFreeAll(fresh);
  });
}

TEST_F(TokenizerTest, InvalidRowsFoundWhileClassifying) {
  tblUnload(registry, kClassTable);
  std::string path = dir.write("raw.cls", "LONG AAAAAAAAAAAAAAAAAAAAAAAAAA X\nEMPTY E \"\"\nMARTHA M FF 1\n");
  // tblLoad skips the row check of tkLoadClassTable, so the bad rows reach tkClassify. The third
  // is met by proximity: marhta scores 850 against MARTHA, above its acceptance of 1, and then the
  // class FF is too long.
  ASSERT_EQ(tblLoad(registry, kClassTable, path.c_str(), 'I'), 0);
  classify("long", "UNAMS", kTkInvalidEntry);
  classify("empty", "UNAMS", kTkInvalidEntry);
  classify("marhta", "UNAMS", kTkInvalidEntry);
}

// A word classified again takes what the table's memo kept of its first
// lookup: every field of the token must be what a table that never saw the
// word gives, whatever the window, and after other words took the memo's
// slots.
TEST_F(TokenizerTest, RememberedClassesMatchAFreshLookup) {
  std::string content = "MARTHA MARTHA F\nMARHTB MB G 800\nMARTIN MARTIN F 700\nST ST T\nSTOP STOP S\n";
  ASSERT_EQ(loadClassTable(content), 0);
  std::string path = dir.write("fresh.cls", content);
  auto freshLookup = [&](const char *word, int16_t window) {
    TableRegistry *fresh = nullptr;
    EXPECT_EQ(tblCreateRegistry(&fresh), 0);
    int row;
    EXPECT_EQ(tkLoadClassTable(fresh, kClassTable, path.c_str(), &row), 0);
    Token token = {};
    copyTextInto(token.value, word);
    EXPECT_EQ(tkClassify(fresh, &token, kClassTable, "UNAMS", window), 0);
    tblFreeAll(fresh);
    return token;
  };
  auto remembered = [&](const char *word, int16_t window) {
    Token token = {};
    copyTextInto(token.value, word);
    EXPECT_EQ(tkClassify(registry, &token, kClassTable, "UNAMS", window), 0);
    return token;
  };
  auto expectSame = [](const Token &a, const Token &b, const std::string &what) {
    EXPECT_EQ(a.tokenClass, b.tokenClass) << what;
    EXPECT_STREQ(a.abbreviation, b.abbreviation) << what;
    EXPECT_STREQ(a.closeMatch, b.closeMatch) << what;
    EXPECT_STREQ(a.value, b.value) << what;
    EXPECT_EQ(a.weight, b.weight) << what;
  };
  const char *words[] = {"st", "ST", "MARHTA", "marhta", "MARTIM", "XYZZY", "STOPP", "S", "123"};
  for (int16_t window : {int16_t{1}, int16_t{0}, int16_t{-4}}) {
    // The first pass fills the memo and the second reads it. The same words return under each
    // window, so a class remembered for one window must not answer wrongly for another.
    for (int pass = 0; pass < 2; ++pass) {
      for (const char *word : words) {
        std::string what = std::string(word) + " window " + std::to_string(window) + " pass " + std::to_string(pass);
        expectSame(remembered(word, window), freshLookup(word, window), what);
      }
    }
  }
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) {
    char word[8] = "W";
    // Letters stand for the six lowest digits of i * 7919, lowest first: i = 1 gives WJBJHAA. 7919
    // shares no factor with 10, so the 3000 words all differ. word[7] stays zero and ends the
    // text.
    for (int n = i * 7919, k = 1; k < 7; n /= 10, ++k) word[k] = static_cast<char>('A' + n % 10);
    many.emplace_back(word);
  }
  for (const std::string &word : many) remembered(word.c_str(), 1);
  for (const char *word : words) expectSame(remembered(word, 1), freshLookup(word, 1), word);
}

// The block keeps the classification table between calls: a table loaded
// anew under that name, or another registry, classifies the next call.
TEST_F(TokenizerTest, KeptClassTableFollowsItsRegistry) {
  EXPECT_EQ(classes(tokenize("MAIN ST")), "?T");
  ASSERT_EQ(loadClassTable("MAIN MAIN X\nST STREET T\n"), 0);
  std::vector<Token> tokens = tokenize("MAIN ST");
  EXPECT_EQ(classes(tokens), "XT");
  EXPECT_STREQ(tokens[1].abbreviation, "STREET");
  TableRegistry *other = nullptr;
  ASSERT_EQ(tblCreateRegistry(&other), 0);
  int row;
  ASSERT_EQ(tkLoadClassTable(other, kClassTable, dir.write("other.cls", "MAIN MAIN Y\n").c_str(), &row), 0);
  Token *found = nullptr;
  // Same block and same table name, but another registry: MAIN turns Y and ST, absent there, turns
  // ?. Once other is freed, the block must go back to the first registry's table and not use the
  // one it last saw.
  ASSERT_EQ(tkTokenize(block, other, 0, "MAIN ST", kClassTable, "UNAMS", kSeparators, kStrips, 1, &found), 0);
  EXPECT_EQ(found[0].tokenClass, 'Y');
  EXPECT_EQ(found[1].tokenClass, '?');
  tblFreeAll(other);
  EXPECT_EQ(classes(tokenize("MAIN ST")), "XT");
}

// The result is ? when the corrected text is all letters, ^ when it is all digits and 0 when
// neither is reached; 0 does not mean unchanged, as 4U5T still becomes 4U57. The text is corrected
// in place, hence the local copy.
TEST(Ocr, Corrections) {
  struct Case {
    const char *text;
    const char *corrected;
    char decided;
  } cases[] = {
      {"5T0P", "STOP", '?'}, {"1O2", "102", '^'},  {"B4D", "BfD", '?'},   {"X9Y", "XgY", '?'},
      {"Q4UX", "QqUX", '?'}, {"1O1", "1O1", 0},    {"4U5T", "4U57", 0},   {"A-5", "4-5", 0},
      {"S-5B", "S-SB", 0},   {"SOS9", "SOSg", '?'}, {"SO9q", "SOgq", '?'}, {"2Z4", "224", '^'},
  };
  for (const Case &c : cases) {
    char text[kTokenTextSize];
    copyText(text, sizeof text, c.text);
    EXPECT_EQ(correctOcr(text), c.decided) << c.text;
    EXPECT_STREQ(text, c.corrected) << c.text;
  }
}

TEST_F(TokenizerTest, OcrCorrectionInClassification) {
  // The table is searched with the corrected text, so 5T0P gets the class and abbreviation of STOP
  // while closeMatch keeps what was typed.
  Token token = classify("5T0P", "UNAMSO");
  EXPECT_STREQ(token.ocrText, "STOP");
  EXPECT_STREQ(token.closeMatch, "5T0P");
  EXPECT_EQ(token.tokenClass, 'S');
  EXPECT_STREQ(token.abbreviation, "STOP");

  token = classify("2Z4", "UNAMSO");
  EXPECT_EQ(token.tokenClass, '^');
  EXPECT_STREQ(token.ocrText, "224");
  EXPECT_STREQ(token.value, "2Z4");
  // An undecided correction leaves the class at 0: S-5B becomes S-SB, neither all letters nor all
  // digits.
  EXPECT_EQ(classify("S-5B", "UNAMSO").tokenClass, 0);
  EXPECT_EQ(classify("5T", "UNAMSO").tokenClass, '>');  // shorter than 3: no correction
  EXPECT_STREQ(classify("ST", "UNAMSO").ocrText, "ST");
}

// Code 0 gives an empty text, and codes without a text of their own, such as -1 and 11, share one.
TEST(CodeTexts, OfEveryCode) {
  char text[kTkCodeTextSize];
  struct Case {
    int code;
    const char *text;
  } cases[] = {{0, ""},
               {2, "Token class. table \\FORMAT\\ in error"},
               {3, "No memory available for loading token class. table"},
               {10, "Error in parameter to tkFindToken"},
               {11, "Unknown return code"},
               {-1, "Unknown return code"}};
  for (const Case &c : cases) {
    tkCodeText(c.code, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
}  // namespace vorn::testing
