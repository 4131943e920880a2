// Loading table files: the header, splitting, case modes, limits, damaged
// files, and the registry's cache and unloading.
#include <random>
#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "table_fixture.h"

namespace vorn::testing {
namespace {

using Rows = std::vector<std::string>;

// The tests write a small file into the fixture's temporary folder, load it through tblLoad and
// check the return code, and after a successful load also the table's settings or the rows read
// back as text. A row comes back as its fields joined by backslashes, with short rows filled up by
// empty fields to the widest row, so a closing backslash stands for an empty last field. Loads
// within a test share one registry, and a name that is already loaded keeps its first table, so
// loads that must not affect each other need different names.
TEST_F(TableTest, FileWithoutHeaderUsesTheDefaults) {
  // The comment line and the empty line give no row. The row main st x sets three columns, so ave
  // avenue gets an empty third field, and the default sort puts it first.
  ASSERT_EQ(load("t", "; a comment\n\nmain st  x\n  ave  avenue\n", 'C'), 0);
  LookupTable *t = table("t");
  EXPECT_EQ(t->keyColumn, 0);
  EXPECT_EQ(t->sorted, 1);
  EXPECT_EQ(t->caseMode, 'C');
  EXPECT_EQ(t->scoreMode, 'C');
  EXPECT_EQ(t->columns, 3);
  EXPECT_EQ(rows("t"), (Rows{"ave\\avenue\\", "main\\st\\x"}));
}

TEST_F(TableTest, SortAttributeDecidesOrderAndSearch) {
  const char *body = "b 1\na 2\nc 3\n";
  ASSERT_EQ(load("yes", std::string("\\FORMAT\\ SORT=Y\n") + body), 0);
  ASSERT_EQ(load("no", std::string("\\FORMAT\\ SORT=N\n") + body), 0);
  // SORT=S leaves the rows in file order but still marks the table as sorted. That holds here
  // because the key is column 2, whose values run 1, 2, 3 in the file.
  ASSERT_EQ(load("same", std::string("\\format\\ sort=s key=2\n") + body), 0);
  EXPECT_EQ(rows("yes"), (Rows{"A\\2", "B\\1", "C\\3"}));
  EXPECT_EQ(rows("no"), (Rows{"B\\1", "A\\2", "C\\3"}));
  EXPECT_EQ(rows("same"), (Rows{"B\\1", "A\\2", "C\\3"}));
  EXPECT_EQ(table("yes")->sorted, 1);
  EXPECT_EQ(table("no")->sorted, 0);
  EXPECT_EQ(table("same")->sorted, 1);
  // KEY counts columns from 1 and keyColumn from 0, so key=2 is stored as 1.
  EXPECT_EQ(table("same")->keyColumn, 1);
}

TEST_F(TableTest, SortMovesWholeRowsInByteOrder) {
  std::string body = "\\FORMAT\\ KEY=2\n";
  // 7919 leaves 119 when divided by 300, and 119 shares no factor with 300, so the keys are a
  // permutation of k0 to k299 without duplicates. The strict comparison below depends on that.
  for (int i = 0; i < 300; ++i) body += numbered("", i) + " k" + std::to_string((i * 7919) % 300) + "\n";
  ASSERT_EQ(load("big", body), 0);
  LookupTable *t = table("big");
  // The keys are compared as text and not as numbers: K10 stands before K2.
  for (int row = 1; row < t->rows; ++row)
    ASSERT_LT(std::string(tableKey(t, row - 1)), std::string(tableKey(t, row)));
  for (int row = 0; row < t->rows; ++row) {
    // Column 0 still holds the number the row was made from, so its key can be computed again: the
    // row of 1 must carry K119. A sort that moved keys without their rows would fail here.
    int original = std::stoi(tableCell(t, row, 0));
    EXPECT_EQ(std::string(tableKey(t, row)), numbered("K", (original * 7919) % 300));
  }
}

TEST_F(TableTest, SeparatorsGiveEmptyFieldsButNotAtTheEnd) {
  // The first line sets four columns: empty, X, empty, Y. In the third line the blank before a is
  // dropped while the one between a and the comma stays in the field. The tab in the last line
  // splits fields although SEP names only the comma.
  ASSERT_EQ(load("t", "\\FORMAT\\ SEP=, SORT=N\n,x,,y\nx,\na , b\nc\td\n"), 0);
  EXPECT_EQ(table("t")->columns, 4);
  EXPECT_EQ(rows("t"), (Rows{"\\X\\\\Y", "X\\\\\\", "A \\B\\\\", "C\\D\\\\"}));
}

TEST_F(TableTest, QuotedFieldsKeepSeparatorsAndComments) {
  // Inside quotes, leading blanks and the semicolon are ordinary text. An empty pair of quotes
  // gives an empty field, and the unquoted semicolon starts a comment that runs to the end of the
  // line.
  ASSERT_EQ(load("t", "\\FORMAT\\ SORT=N\n\"  a b;c\" d\n\"\" e ; gone\n", 'C'), 0);
  EXPECT_EQ(rows("t"), (Rows{"  a b;c\\d", "\\e"}));
  // The blank between the closing quote and the comma belongs to no field, so the second line
  // gives x and y plus one filled-up field.
  ASSERT_EQ(load("comma", "\\FORMAT\\ SEP=, SORT=N\n\"a,b\",,c\n\"x\" , y\n", 'C'), 0);
  EXPECT_EQ(rows("comma"), (Rows{"a,b\\\\c", "x\\y\\"}));
}

TEST_F(TableTest, MisplacedOrUnclosedQuoteFails) {
  // A quote may open a field but not appear within one, and it must be closed on the same line.
  EXPECT_EQ(load("inside", "ab\"c d\n"), kTableNoData);
  EXPECT_EQ(load("open", "a \"bc\n"), kTableNoData);
  // A failed load must leave no half-built table in the registry.
  EXPECT_EQ(registry->tables, nullptr);
}

TEST_F(TableTest, HeaderAttributes) {
  struct Case {
    const char *header;
    int code;
  } cases[] = {
      {"\\FORMAT\\ key=1 Sep=| Sort=no Comment=# Compare=upper", 0},
      {"\\FORMAT\\", 0},
      {"\\FORMAT\\ COLOUR=red", kTableBadFormat},
      {"\\FORMAT\\ KEY", kTableBadFormat},
      {"\\FORMAT\\ SORT=X", kTableBadFormat},
      {"\\FORMAT\\ COMPARE=Z", kTableBadFormat},
      {"\\FORMAT\\ KEY=0", kTableBadFormat},
      {"\\FORMAT\\ KEY=3", kTableBadFormat},
      {"\\FORMAT\\ KEY=two", kTableBadFormat},
  };
  int n = 0;
  // Attribute names are accepted in either case, and values as whole words or single letters. Of
  // the refused headers, KEY=0 lies below the first column and KEY=3 beyond the two fields that
  // a|b can have at most.
  for (const Case &c : cases) {
    // A name of its own for each case keeps an earlier table from hiding a later result; h0 is the
    // first case, read again below.
    std::string name = numbered("h", n++);
    EXPECT_EQ(load(name, std::string(c.header) + "\na|b\n"), c.code) << c.header;
  }
  LookupTable *t = table("h0");
  EXPECT_EQ(t->sorted, 0);
  EXPECT_EQ(t->caseMode, 'U');
  EXPECT_EQ(rows("h0"), (Rows{"A\\B"}));
}

TEST_F(TableTest, HeaderIsOnlyRecognisedOnTheFirstLine) {
  // On the second line the header text is an ordinary data row, hence two rows.
  ASSERT_EQ(load("t", "a 1\n\\FORMAT\\ SORT=N\n", 'C'), 0);
  EXPECT_EQ(table("t")->rows, 2);
}

TEST_F(TableTest, CaseModes) {
  const char *body = "Main Street\n";
  ASSERT_EQ(load("c", body, 0), 0);
  // A COMPARE attribute wins over the mode passed by the caller: U replaces 0 here, and ocr
  // replaces C below.
  ASSERT_EQ(load("u", std::string("\\FORMAT\\ COMPARE=U\n") + body, 0), 0);
  ASSERT_EQ(load("i", body, 'I'), 0);
  ASSERT_EQ(load("o", std::string("\\FORMAT\\ COMPARE=ocr\n") + body, 'C'), 0);
  EXPECT_EQ(rows("c"), (Rows{"Main\\Street"}));
  EXPECT_EQ(rows("u"), (Rows{"MAIN\\STREET"}));
  EXPECT_EQ(rows("i"), (Rows{"MAIN\\STREET"}));
  EXPECT_EQ(rows("o"), (Rows{"Main\\Street"}));
  EXPECT_EQ(table("u")->caseMode, 'U');
  EXPECT_EQ(table("o")->caseMode, 'I');
  EXPECT_EQ(table("o")->scoreMode, 'O');
}

TEST_F(TableTest, WindowsLineEndsReadLikeUnixOnes) {
  // The blank and carriage return after SEP=, must not become part of the attribute, and the one
  // after the closing quote must not count as text behind it.
  ASSERT_EQ(load("crlf", "\\FORMAT\\ SORT=N SEP=, \r\nb,1\r\n\r\n;note\r\na,\"2\"\r\n"), 0);
  ASSERT_EQ(load("lf", "\\FORMAT\\ SORT=N SEP=,\nb,1\n\n;note\na,\"2\"\n"), 0);
  EXPECT_EQ(rows("crlf"), rows("lf"));
  EXPECT_EQ(rows("crlf"), (Rows{"B\\1", "A\\2"}));
}

TEST_F(TableTest, LongLinesContinueAsFurtherLines) {
  // A piece of a line holds 253 characters here. The remaining bb cc is read as a line of its own
  // and is split into two fields, so no text is lost but one line becomes two rows.
  std::string first(253, 'a');
  ASSERT_EQ(load("t", first + "bb cc\nd\n", 'C'), 0);
  EXPECT_EQ(rows("t"), (Rows{first + "\\", "bb\\cc", "d\\"}));
}

TEST_F(TableTest, FiftyFieldsLoadAndFiftyOneDoNot) {
  std::string fifty;
  // The blank after the last f adds no field; otherwise this line would already hold 51.
  for (int i = 0; i < 50; ++i) fifty += "f ";
  EXPECT_EQ(load("fifty", fifty + "\n"), 0);
  EXPECT_EQ(table("fifty")->columns, 50);
  EXPECT_EQ(load("more", fifty + "f\n"), kTableTooLarge);
}

TEST_F(TableTest, RowAndTextLimits) {
  std::string rowsText;
  for (int i = 0; i < 32768; ++i) rowsText += "x\n";
  EXPECT_EQ(load("rows", rowsText), kTableTooLarge);
  // Cutting two bytes removes exactly one x line and leaves 32767 rows, the largest count shown to
  // load.
  rowsText.resize(rowsText.size() - 2);
  EXPECT_EQ(load("most", rowsText), 0);

  std::string text;
  std::string field(199, 'y');  // 200 bytes a field in the pool
  // 328 fields of 200 bytes make 65600 bytes in very few rows, so the text limit is what refuses
  // this file.
  for (int i = 0; i < 328; ++i) text += field + "\n";
  EXPECT_EQ(load("pool", text), kTableTooLarge);
}

TEST_F(TableTest, DamagedFilesFailWithTheirCodes) {
  // The length is given because the bytes include zeros, at which a plain C string would end.
  std::string junk("\x01\xfe\"\x80\x00\x7f\n\x00", 8);
  struct Case {
    std::string content;
    int code;
  } cases[] = {
      {"", kTableNoData},
      {"; only\n;comments\n\n   \t\n", kTableNoData},
      {"\\FORMAT\\ SORT=N\n", kTableNoData},
      {junk, kTableNoData},
      {std::string("a\0b \"x", 6) + "\n", 0},
  };
  int n = 0;
  for (const Case &c : cases) EXPECT_EQ(load(numbered("d", n++), c.content), c.code) << n;
  EXPECT_EQ(tblLoad(registry, "missing", dir.file("none.txt").c_str(), 'I'), kTableCannotOpen);
  // The zero byte ends the line's text after a, so the unclosed quote behind it is never seen and
  // the load succeeds.
  EXPECT_EQ(rows("d4"), (Rows{"A"}));
}

TEST_F(TableTest, RandomBytesNeverCrash) {
  // The fixed seed makes every run produce the same files, so a failure can be repeated.
  std::mt19937 random(2);
  const char alphabet[] = "ab \t\r\n\",;=\\FORMATKEYSEP\x00\x80\xff";
  for (int file = 0; file < 300; ++file) {
    std::string content(random() % 700, ' ');
    // Subtracting one leaves out only the literal's closing zero; the zero byte in its middle
    // stays among the choices.
    for (char &c : content) c = alphabet[random() % (sizeof alphabet - 1)];
    // Every third file starts with a header mark, so the attribute reader gets random input too.
    if (file % 3 == 0) content = "\\FORMAT\\ " + content;
    int code = load(numbered("r", file), content);
    EXPECT_TRUE(code == 0 || code == kTableBadFormat || code == kTableTooLarge || code == kTableNoData)
        << code;
  }
}

TEST_F(TableTest, LoadingALoadedNameKeepsTheFirstTable) {
  ASSERT_EQ(load("t", "first\n"), 0);
  // The second load reports success but changes nothing. Replacing a table takes an unload first.
  ASSERT_EQ(load("t", "second\n"), 0);
  EXPECT_EQ(rows("t"), (Rows{"FIRST"}));
}

TEST_F(TableTest, NamesAndFileNames) {
  EXPECT_EQ(tblLoad(registry, "", "x", 'I'), kTableBadArgument);
  // The bad argument code, not the cannot open code, shows that the name is checked before the
  // file is tried.
  EXPECT_EQ(tblLoad(registry, std::string(100, 'n').c_str(), "x", 'I'), kTableBadArgument);
  EXPECT_EQ(tblLoad(registry, "n", std::string(256, 'f').c_str(), 'I'), kTableCannotOpen);
}

TEST_F(TableTest, ResolveLoadsTheDefaultFileAndCachesCaseBlind) {
  std::string name = dir.file("auto");
  dir.write("auto.tbl", "Key value\n");
  LookupTable *first = nullptr;
  // Resolving a name that is not loaded opens that name with .tbl added, and caseMode 0 keeps the
  // text as written.
  ASSERT_EQ(tblResolve(registry, name.c_str(), &first), 0);
  EXPECT_EQ(first->caseMode, 0);
  EXPECT_EQ(std::string(tableCell(first, 0, 0)), "Key");
  LookupTable *second = nullptr;
  for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The upper-cased name must lead to the same table object, not to a second load.
  ASSERT_EQ(tblResolve(registry, name.c_str(), &second), 0);
  EXPECT_EQ(first, second);
  LookupTable *none = nullptr;
  EXPECT_EQ(tblResolve(registry, dir.file("absent").c_str(), &none), kTableCannotOpen);
}

TEST_F(TableTest, FieldsOutOfRange) {
  // Rows and columns count from 1, and column 0 means the whole row. The refused calls below must
  // leave the buffer alone.
  ASSERT_EQ(load("t", "a b\nc\n"), 0);
  char text[kTableRowTextSize] = "untouched";
  EXPECT_EQ(tblGetField(registry, "t", 0, 1, text, sizeof text), kTableBadArgument);
  EXPECT_EQ(tblGetField(registry, "t", 3, 1, text, sizeof text), kTableBadArgument);
  EXPECT_EQ(tblGetField(registry, "t", 1, 3, text, sizeof text), kTableBadArgument);
  EXPECT_EQ(tblGetField(registry, "t", 1, -1, text, sizeof text), kTableBadArgument);
  EXPECT_STREQ(text, "untouched");
  // Row 2 has only c, so its second field is a filled-up empty one and no error.
  ASSERT_EQ(tblGetField(registry, "T", 2, 2, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  char small[3];
  // The row text A\B needs four bytes with its terminator. A smaller buffer gets the part that
  // fits, still terminated, and the call succeeds.
  ASSERT_EQ(tblGetField(registry, "t", 1, 0, small, sizeof small), 0);
  EXPECT_STREQ(small, "A\\");
}

TEST_F(TableTest, UnloadRemovesTheTableAndEmptiesTheCache) {
  ASSERT_EQ(load("one", "a\n"), 0);
  ASSERT_EQ(load("two", "b\n"), 0);
  // Looking the table up puts it into the cache. If unloading left that pointer in place, the next
  // lookup could reach freed memory.
  table("one");
  EXPECT_EQ(tblUnload(registry, "ONE"), 0);
  EXPECT_EQ(registry->cachedTable, nullptr);
  EXPECT_EQ(tblUnload(registry, "one"), kTableCannotOpen);
  EXPECT_EQ(rows("two"), (Rows{"B"}));
  ASSERT_EQ(load("one", "c\n"), 0);
  EXPECT_EQ(rows("one"), (Rows{"C"}));
}

TEST_F(TableTest, AllocationFailuresGiveCodeThreeAndLeakNothing) {
  // The file is written before the sweep, so only the registry and the load meet failing
  // allocations.
  std::string path = dir.write("t.txt", "\\FORMAT\\ SORT=Y\nb 1\na 2\n");
  sweepAllocationFailures([&](long) {
    TableRegistry *fresh = nullptr;
    if (tblCreateRegistry(&fresh) != 0) return;
    int code = tblLoad(fresh, "t", path.c_str(), 'I');
    EXPECT_TRUE(code == kTableOk || code == kTableNoMemory) << code;
    // The registry holds a table exactly when the load succeeded.
    EXPECT_EQ(fresh->tables == nullptr, code != kTableOk);
    tblFreeAll(fresh);
  });
}

TEST_F(TableTest, StreamFailuresGiveCodeOneAndCloseTheFile) {
  std::string path = dir.write("t.txt", "\\FORMAT\\ SORT=N\nb 1\na 2\n");
  struct Case {
    StreamOp op;
    long failFrom;
  } cases[] = {{StreamOp::kOpen, 0}, {StreamOp::kRead, 0}, {StreamOp::kRead, 2},
               {StreamOp::kRead, 4}, {StreamOp::kRead, 6}, {StreamOp::kSeek, 0}};
  // The same name can serve all cases because no failed load leaves a table behind.
  for (const Case &c : cases) {
    FaultyStreams streams;
    streams.failFrom(c.op, c.failFrom);
    EXPECT_EQ(tblLoad(registry, "t", path.c_str(), 'I'), kTableCannotOpen) << c.failFrom;
    EXPECT_EQ(streams.openStreams(), 0);
    EXPECT_EQ(registry->tables, nullptr);
  }
}

}  // namespace
}  // namespace vorn::testing
