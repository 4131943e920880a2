// Loading match-key dictionaries: field definitions, the row checks and
// their codes, damaged files, and what a failed load leaves behind.
#include <cctype>
#include <string>
#include <vector>

#include "matchkey_fixture.h"
#include "support/console.h"
#include "support/fault_injection.h"

namespace vorn::testing {
namespace {

// Writes small dictionary texts to files, loads them through the VORN_mk calls and checks the
// resulting fields, codes, console messages and leftovers. The fields() helper reads a loaded
// dictionary back as FieldDef values, so that a test compares a whole layout in one expectation,
// and the stream operator lets GoogleTest print a mismatch. Several tests look below the public
// calls at the context itself: its dictionaries, its registry of lookup tables and its change
// counter. A load goes through a table in that registry, which has to be gone afterwards whether
// the load succeeded or failed.
struct FieldDef {
  std::string name;
  std::string type;
  int16_t offset;
  int16_t length;
  bool operator==(const FieldDef &) const = default;
};

std::ostream &operator<<(std::ostream &out, const FieldDef &f) {
  return out << f.name << " " << f.type << " " << f.offset << " " << f.length;
}

class DictionaryTest : public MatchKeyTest {
 protected:
  // Asks for the definitions by number, counting from 1 up to the reported count. If the count
  // call fails, count stays 0 and the result is empty, so the caller's comparison fails too.
  std::vector<FieldDef> fields(const char *dict) {
    int16_t count = 0;
    EXPECT_EQ(VORN_mkGetNumFields(context, dict, &count), 0);
    std::vector<FieldDef> all;
    for (int16_t i = 1; i <= count; ++i) {
      char name[3], type[3];
      FieldDef f;
      EXPECT_EQ(VORN_mkGetFieldDef(context, dict, i, name, type, &f.offset, &f.length), 0);
      f.name = name;
      // A one-letter type has NUL as its second character, so the length is chosen from that
      // character: "C" gives one letter, "NS" two. No terminator after the second letter is relied
      // on.
      f.type = std::string(type, type[1] == '\0' ? 1 : 2);
      all.push_back(f);
    }
    return all;
  }
};

TEST_F(DictionaryTest, FieldsLieEndToEndInFileOrder) {
  // The line starting with a semicolon yields no field, lower-case names, types and missing-value
  // types are taken as capitals, and words after the fourth column are ignored. Offsets add up the
  // lengths before them: 0, then 2, then 2 + 10 = 12.
  ASSERT_EQ(loadDict("addr", "; street address\nzz c 2 s\nhn n 10 z\nAA C 5 X extra words\n"), 0);
  EXPECT_EQ(fields("addr"), (std::vector<FieldDef>{{"ZZ", "C", 0, 2}, {"HN", "N", 2, 10},
                                                   {"AA", "C", 12, 5}}));
  // A freshly loaded record is blank over its whole length, here 2 + 10 + 5 = 17.
  EXPECT_EQ(record("addr"), std::string(17, ' '));
  char pair[2];
  int16_t offset, length;
  char missing;
  ASSERT_EQ(VORN_mkAttrib(context, "ADDR", "zz", pair, &offset, &length, &missing), 0);
  // The type comes back as two bytes without a terminator, so both strings are built with an
  // explicit length; otherwise the NUL after C would be lost from the comparison.
  EXPECT_EQ(std::string(pair, 2), std::string("C\0", 2));
  EXPECT_EQ(missing, 'S');
}

// Many fields, so that the names share their search slots: each is found
// by its name in either case, a repeated name finds its first field, and a
// name longer than any field's finds none.
TEST_F(DictionaryTest, EveryFieldIsFoundByItsName) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string content;
  std::vector<std::string> names;
  // Twenty first letters (A to T) times thirty second characters (A to Z and 0 to 3) make 600
  // names, and the single-letter Q makes 601.
  for (char first : letters.substr(0, 20)) {
    for (char second : letters.substr(0, 30)) names.push_back(std::string{first, second});
  }
  names.push_back("Q");
  for (const std::string &name : names) content += name + " C 1 S\n";
  // The repeated name goes last, so it shifts no earlier offset, and its length of 2 tells it
  // apart from the first AB, which has length 1.
  content += "ab C 2 S\n";
  ASSERT_EQ(loadDict("many", content), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    int16_t offset = -1;
    std::string lower = names[i];
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(VORN_mkAttrib(context, "many", lower.c_str(), nullptr, &offset, nullptr, nullptr), kMkOk)
        << names[i];
    // Fields of length 1 lie end to end, so the offset of a field equals its position in names.
    EXPECT_EQ(offset, static_cast<int16_t>(i)) << names[i];
  }
  int16_t length = 0;
  ASSERT_EQ(VORN_mkAttrib(context, "many", "AB", nullptr, nullptr, &length, nullptr), kMkOk);
  EXPECT_EQ(length, 1);
  // ABC is too long, while UA and Z9 have the right length but begin with letters past T, so no
  // generated name matches them.
  for (const char *absent : {"ABC", "UA", "", "Z9"}) {
    EXPECT_EQ(VORN_mkAttrib(context, "many", absent, nullptr, nullptr, nullptr, nullptr), kMkFieldNotFound)
        << absent;
  }
}

// A field kept beside its name is found again without a search, but only
// while the context loads and frees no dictionary: a dictionary freed and
// loaded anew under its name, perhaps at the same address, is searched.
TEST_F(DictionaryTest, AKeptFieldHoldsOnlyWhileNoDictionaryIsLoadedOrFreed) {
  ASSERT_EQ(loadDict("d", "aa c 2 s\nhn c 3 s\n"), 0);
  MatchKeyDictionary *dictionary = nullptr;
  ASSERT_EQ(mkResolve(context, "d", &dictionary), 0);
  KeptField kept = {};
  // The first call starts from an empty KeptField and has to search; it fills kept, which the
  // second call then uses.
  const MatchKeyField *first = mkFindKeptField(context, dictionary, "hn", &kept);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->offset, 2);
  EXPECT_EQ(mkFindKeptField(context, dictionary, "hn", &kept), first);

  // Both freeing and loading must move the counter, since a kept field is compared with it. A
  // change that left it alone would let a pointer into a freed dictionary pass as current.
  uint32_t changes = context->changes;
  ASSERT_EQ(mkFree(context, "d"), 0);
  EXPECT_NE(context->changes, changes);
  changes = context->changes;
  // The order of the fields is swapped and hn is longer, so a stale answer would show: the old hn
  // had offset 2 and length 3, the new one has 0 and 4.
  ASSERT_EQ(loadDict("d", "hn c 4 s\naa c 2 s\n"), 0);
  EXPECT_NE(context->changes, changes);
  ASSERT_EQ(mkResolve(context, "d", &dictionary), 0);
  const MatchKeyField *again = mkFindKeptField(context, dictionary, "hn", &kept);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->offset, 0);
  EXPECT_EQ(again->length, 4);
  KeptField none = {};
  EXPECT_EQ(mkFindKeptField(context, dictionary, "zz", &none), nullptr);
  // A miss must not leave a field behind in the kept entry.
  EXPECT_EQ(none.field, nullptr);

  // Kept before the last change, for a dictionary now at the same address.
  const MatchKeyField *aa = mkFindField(dictionary, "aa");
  // The entry pairs the right dictionary with the wrong field, aa, and a counter one behind. If
  // the counter were not compared, the lookup for hn would hand back aa.
  KeptField stale = {dictionary, aa, context->changes - 1};
  EXPECT_EQ(mkFindKeptField(context, dictionary, "hn", &stale), again);
}

// Likewise a dictionary kept beside its name: found again without a search
// while nothing is loaded or freed, searched anew after, and not found once
// it is gone.
TEST_F(DictionaryTest, AKeptDictionaryHoldsOnlyWhileNoDictionaryIsLoadedOrFreed) {
  ASSERT_EQ(loadDict("d", "aa c 2 s\n"), 0);
  KeptDictionary kept = {};
  MatchKeyDictionary *first = nullptr;
  ASSERT_EQ(mkResolveKept(context, "d", &kept, &first), 0);
  MatchKeyDictionary *again = nullptr;
  ASSERT_EQ(mkResolveKept(context, "d", &kept, &again), 0);
  EXPECT_EQ(again, first);

  // With e still loaded, the later lookup of d has to miss by name in a context that is not empty.
  ASSERT_EQ(loadDict("e", "bb c 2 s\n"), 0);
  ASSERT_EQ(mkFree(context, "d"), 0);
  MatchKeyDictionary *gone = nullptr;
  EXPECT_EQ(mkResolveKept(context, "d", &kept, &gone), kMkNameInvalid);
  ASSERT_EQ(loadDict("d", "hn c 4 s\n"), 0);
  MatchKeyDictionary *reloaded = nullptr;
  ASSERT_EQ(mkResolveKept(context, "d", &kept, &reloaded), 0);
  MatchKeyDictionary *byName = nullptr;
  ASSERT_EQ(mkResolve(context, "d", &byName), 0);
  EXPECT_EQ(reloaded, byName);
  // The new d is 4 long where the old one was 2, so the length confirms that the reloaded
  // dictionary was found.
  EXPECT_EQ(reloaded->recordLength, 4);

  // The kept entry was filled from the fixture's context. Another context that has no d must
  // report the name as invalid instead of handing out the first context's dictionary.
  MatchKeyContext *other = nullptr;
  ASSERT_EQ(mkInit(&other), 0);
  MatchKeyDictionary *elsewhere = nullptr;
  EXPECT_EQ(mkResolveKept(other, "d", &kept, &elsewhere), kMkNameInvalid);
  // The fixture closes only its own context, so this one is closed here.
  mkClose(other);
}

TEST_F(DictionaryTest, SortHeaderDoesNotReorderTheFields) {
  // The rows are in neither ascending nor descending order and mix both line endings, so a sort of
  // the rows or a carriage return kept in the last column would show.
  ASSERT_EQ(loadDict("d", "\\FORMAT\\ SORT=Y\nzz c 1 s\naa c 1 s\r\nmm c 1 s\r\n"), 0);
  EXPECT_EQ(fields("d"), (std::vector<FieldDef>{{"ZZ", "C", 0, 1}, {"AA", "C", 1, 1},
                                                {"MM", "C", 2, 1}}));
}

TEST_F(DictionaryTest, TypesAndSubtypes) {
  ASSERT_EQ(loadDict("d", "a ns 3 z\nb mn 4 9\nc m 2 n\n"), 0);
  EXPECT_EQ(fields("d"), (std::vector<FieldDef>{{"A", "NS", 0, 3}, {"B", "MN", 3, 4},
                                                {"C", "M", 7, 2}}));
  MatchKeyDictionary *d = nullptr;
  ASSERT_EQ(mkResolve(context, "d", &d), 0);
  // Each subtype sets its own flag: NS suppresses zeros without being a numeric name, and MN is a
  // numeric name.
  EXPECT_EQ(d->fields[0].suppressZeros, 1);
  EXPECT_EQ(d->fields[0].numericName, 0);
  EXPECT_EQ(d->fields[1].numericName, 1);
  EXPECT_EQ(d->fields[1].missingType, '9');
}

// Gives each row check an input that breaks it, with accepted neighbours at the limits: length 256
// passes and 257 does not, and an MN field passes with 4 and fails with 3 under a code of its own.
TEST_F(DictionaryTest, InvalidEntries) {
  struct Case {
    const char *content;
    int32_t code;
  } cases[] = {
      {"a c 5 s\nb c 5\n", kMkEntryInvalid},     // no fourth column on a row
      {"a c 5\n", kMkEntryInvalid},              // no fourth column at all
      {"abc c 5 s\n", kMkEntryInvalid},
      {"\"\" c 5 s\n", kMkEntryInvalid},
      {"a cxx 5 s\n", kMkEntryInvalid},
      {"a x 5 s\n", kMkEntryInvalid},
      {"a c 5 q\n", kMkEntryInvalid},
      {"a c 5 ss\n", kMkEntryInvalid},
      {"a nm 5 s\n", kMkEntryInvalid},
      {"a cs 5 s\n", kMkEntryInvalid},
      {"a c 0 s\n", kMkEntryInvalid},
      {"a c 257 s\n", kMkEntryInvalid},
      {"a c 5x s\n", kMkEntryInvalid},
      {"a mn 3 s\n", kMkNumericNameShort},
      {"a c 256 s\n", kMkOk},
      {"a mn 4 s\n", kMkOk},
      {"", kMkEntryInvalid},
      {"; comments only\n", kMkEntryInvalid},
      {"\\FORMAT\\ SORT=Q\na c 1 s\n", kMkEntryInvalid},
      {"a \"c 1 s\n", kMkEntryInvalid},
      {"\x01\x02\"\xff\n", kMkEntryInvalid},
  };
  int n = 0;
  for (const Case &c : cases) {
    // Each case gets a new name, because the accepted ones stay loaded and would make a later load
    // under the same name fail with kMkNameUsed.
    std::string name = numbered("d", n++);
    EXPECT_EQ(loadDict(name, c.content), c.code) << c.content;
    EXPECT_EQ(context->registry->tables, nullptr) << "table left behind by " << c.content;
  }
  // Four columns plus 47 more (i from 4 to 50) make 51, which is refused although extra words are
  // otherwise ignored. An overlong line is refused too, even when the excess is in a comment.
  std::string wide = "a c 5 s";
  for (int i = 4; i < 51; ++i) wide += " x";
  EXPECT_EQ(loadDict("wide", wide + "\n"), kMkEntryInvalid);
  EXPECT_EQ(loadDict("long", "a c 5 s " + std::string(300, 'x') + "\n"), kMkEntryInvalid);
  EXPECT_EQ(loadDict("longComment", "a c 5 s ;" + std::string(300, 'x') + "\n"), kMkEntryInvalid);
  EXPECT_EQ(context->registry->tables, nullptr);
}

// The code is the same for these cases, so the console message is what tells the user the reason.
// Entries are counted from 1. A row with too few columns is reported without an entry number.
TEST_F(DictionaryTest, InvalidEntriesNameTheirEntryAndReason) {
  struct Case {
    const char *content;
    const char *message;
  } cases[] = {
      {"a c 5\n", ": every entry needs a name, a type, a length and a missing-value type"},
      {"a c 5 s\nabc c 5 s\n", ", entry 2: the name needs 1 or 2 characters"},
      {"a cs 5 s\n", ", entry 1: the type is not C, N, M, NS or MN"},
      {"a c 5 s\nb c 5 q\n", ", entry 2: the missing-value type is not S, Z, N, X or 9"},
      {"a c 257 s\n", ", entry 1: the length is not a number from 1 to 256"},
      {"\\FORMAT\\ SORT=Q\na c 1 s\n", " cannot be read: its \\FORMAT\\ line is invalid"},
      {"", " cannot be read: it holds no entries"},
  };
  int n = 0;
  for (const Case &c : cases) {
    // A capture made anew for each case keeps an earlier message from satisfying the search.
    ConsoleCapture console;
    EXPECT_EQ(loadDict(numbered("d", n++), c.content), kMkEntryInvalid) << c.content;
    EXPECT_NE(console.text().find("Match key dictionary "), std::string::npos) << console.text();
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
  }
  std::string full;
  // After 127 entries the record is 127 * 256 = 32512 long; entry 128 would bring it to 32768, one
  // past the int16_t maximum. The names repeat after ten, which a dictionary allows.
  for (int i = 0; i < 128; ++i) full += numbered("f", i % 10) + " c 256 s\n";
  ConsoleCapture console;
  EXPECT_EQ(loadDict("over", full), kMkEntryInvalid);
  EXPECT_NE(console.text().find(", entry 128: the record grows past 32767 characters"), std::string::npos)
      << console.text();
}

TEST_F(DictionaryTest, RecordLengthLimit) {
  std::string full;
  for (int i = 0; i < 127; ++i) full += numbered("f", i % 10) + " c 256 s\n";
  // 32512 + 255 = 32767 is the longest record accepted; the same file with 256 in the last row
  // goes one over.
  EXPECT_EQ(loadDict("full", full + "x c 255 s\n"), kMkOk);
  int16_t length = 0;
  ASSERT_EQ(VORN_mkGetLen(context, "full", &length), 0);
  EXPECT_EQ(length, 32767);
  EXPECT_EQ(loadDict("over", full + "x c 256 s\n"), kMkEntryInvalid);
}

TEST_F(DictionaryTest, NamesAndFiles) {
  // Dictionary names are compared without regard to case, and the longest one accepted has 39
  // characters.
  ASSERT_EQ(loadDict("Case", "a c 1 s\n"), 0);
  EXPECT_EQ(loadDict("CASE", "a c 1 s\n"), kMkNameUsed);
  EXPECT_EQ(VORN_mkDictLoad(context, "", "t", "f"), kMkNameInvalid);
  EXPECT_EQ(VORN_mkDictLoad(context, std::string(40, 'n').c_str(), "t", "f"), kMkNameInvalid);
  EXPECT_EQ(loadDict(std::string(39, 'n'), "a c 1 s\n"), kMkOk);
  EXPECT_EQ(VORN_mkDictLoad(context, "gone", "gone", dir.file("none.dct").c_str()), kMkFileNotFound);
}

TEST_F(DictionaryTest, DefaultFileNameComesFromTheTableName) {
  // An empty file name makes the load use the table name with .tbl added, here the path of tbl in
  // the temporary folder.
  dir.write("tbl.tbl", "a c 3 s\n");
  std::string table = dir.file("tbl");
  ASSERT_EQ(VORN_mkDictLoad(context, "d", table.c_str(), ""), 0);
  EXPECT_EQ(record("d"), "   ");
}

TEST_F(DictionaryTest, AFailedLoadCanBeRepeatedWithACorrectedFile) {
  // The first row is valid and the second is not, so the load fails with work already done. Both
  // loads use the same name: a dictionary or table left by the first would make the second return
  // kMkNameUsed.
  std::string path = dir.write("d.dct", "a c 5 s\nb q 5 s\n");
  EXPECT_EQ(VORN_mkDictLoad(context, "d", "d", path.c_str()), kMkEntryInvalid);
  dir.write("d.dct", "a c 5 s\nb c 5 s\n");
  EXPECT_EQ(VORN_mkDictLoad(context, "d", "d", path.c_str()), kMkOk);
  EXPECT_EQ(fields("d").size(), 2u);
  EXPECT_EQ(context->registry->tables, nullptr);
}

TEST_F(DictionaryTest, ATableLoadedUnderTheTableNameIsNeitherReadNorDropped) {
  std::string other = dir.write("other.tbl", "x y z\n");
  // A load needs its table name free in the registry. The other table's content would not pass as
  // a dictionary, and its first key, stored as X, shows afterwards that the table is still the
  // same one.
  ASSERT_EQ(tblLoad(context->registry, "d", other.c_str(), 'I'), 0);
  EXPECT_EQ(loadDict("d", "a c 5 s\n"), kMkNameUsed);
  LookupTable *table = nullptr;
  ASSERT_EQ(tblResolve(context->registry, "d", &table), 0);
  EXPECT_STREQ(tableKey(table, 0), "X");
}

TEST_F(DictionaryTest, FreeKeepsTheOtherDictionaries) {
  // Frees the middle of three dictionaries, so the others must stay reachable and writable
  // whichever end the context searches from. The freed name is invalid at once and can be loaded
  // again with a different layout.
  for (const char *name : {"one", "two", "three"}) ASSERT_EQ(loadDict(name, "a c 2 s\n"), 0);
  EXPECT_EQ(set("two", "a", "xy"), "xy");
  EXPECT_EQ(VORN_mkFree(context, "TWO"), 0);
  EXPECT_EQ(VORN_mkFree(context, "two"), kMkNameInvalid);
  EXPECT_EQ(set("one", "a", "p"), "p ");
  EXPECT_EQ(set("three", "a", "q"), "q ");
  EXPECT_EQ(loadDict("two", "b c 3 s\n"), 0);
  EXPECT_EQ(record("two"), "   ");
}

TEST_F(DictionaryTest, AllocationFailuresLeakNothing) {
  std::string path = dir.write("d.dct", "a c 5 s\nb n 3 z\n");
  std::string bad = dir.write("bad.dct", "a c 5 s\nb n 0 z\n");
  sweepAllocationFailures([&](long) {
    // Each run makes its own context, so nothing left from one simulated failure reaches the next.
    // When even the context cannot be made there is nothing to check or close.
    VORN_MatchKeyContext *fresh = nullptr;
    if (VORN_mkInit(&fresh) != 0) return;
    int32_t code = VORN_mkDictLoad(fresh, "d", "d", path.c_str());
    EXPECT_TRUE(code == kMkOk || code == kMkNoMemory) << code;
    // Compares two conditions: the context holds no dictionary exactly when the load failed.
    EXPECT_EQ(fresh->dictionaries == nullptr, code != kMkOk);
    // The second file fails at its zero length, after a valid first row, so the error path is
    // itself exercised with allocations failing.
    code = VORN_mkDictLoad(fresh, "bad", "bad", bad.c_str());
    EXPECT_TRUE(code == kMkEntryInvalid || code == kMkNoMemory) << code;
    EXPECT_EQ(fresh->registry->tables, nullptr);
    VORN_mkClose(fresh);
  });
}

TEST_F(DictionaryTest, StreamFailuresLeaveNothing) {
  std::string path = dir.write("d.dct", "a c 5 s\nb n 3 z\n");
  // A failure while reading or seeking gives the same code as a file that cannot be opened. The
  // stream must be closed on each of these paths, and d stays free for the next round.
  for (StreamOp op : {StreamOp::kOpen, StreamOp::kRead, StreamOp::kSeek}) {
    FaultyStreams streams;
    streams.failFrom(op, 0);
    int32_t code = VORN_mkDictLoad(context, "d", "d", path.c_str());
    EXPECT_EQ(code, kMkFileNotFound);
    EXPECT_EQ(context->dictionaries, nullptr);
    EXPECT_EQ(context->registry->tables, nullptr);
    EXPECT_EQ(streams.openStreams(), 0);
  }
}

}  // namespace
}  // namespace vorn::testing
