// Queries given as keys and operators: the program they make, the keys a
// query text cannot carry, fuzzy keys, the sequences keys are looked up in,
// and the items that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/query/program.h"
#include "query_fixture.h"

namespace vorn::testing {
namespace {

// A null index stands for the sequence of the handle that is parsed on. The item only points at
// the text, so the string must outlive the call that uses it.
VORN_QueryItem key(const char *text, char flag = ' ', VORN_Index *index = nullptr) { return {'K', flag, index, text}; }
VORN_QueryItem op(char type) { return {type, ' ', nullptr, nullptr}; }

using KeyProgramMemory = QueryTest;

class KeyProgram : public IndexTest {
 protected:
  // Pointers count up from 1 in the order of the list, so a test can tell from a key's place which
  // pointer to expect. The checks are EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  VORN_Index *filled(const char *name, std::initializer_list<const char *> keys, char keyType = 'R') {
    VORN_Index *index = open(name, keyType);
    EXPECT_NE(index, nullptr);
    uint32_t pointer = 1;
    for (const char *stored : keys) EXPECT_EQ(VORN_dbInsert(index, stored, pointer++, 0), 0) << stored;
    return index;
  }

  // Gives the program as text, or "error" with the code, so a refusal shows up in the comparison.
  // The handle keeps the program afterwards, ready to be run.
  static std::string made(VORN_Index *index, const std::vector<VORN_QueryItem> &items, float threshold = 0) {
    int16_t code = VORN_dbParseKeys(index, items.data(), static_cast<int32_t>(items.size()), threshold, nullptr);
    return code == 0 ? programText(index) : "error " + std::to_string(code);
  }
  static std::string parsed(VORN_Index *index, const char *query) {
    int16_t code = VORN_dbParse(index, query, 0, nullptr);
    return code == 0 ? programText(index) : "error " + std::to_string(code);
  }
};

// Items come in postfix order, operands before their operator. "A $ B & C" is thus A, B, C, &, $,
// because & binds tighter than $ in a query text.
TEST_F(KeyProgram, ItemsMakeTheProgramOfTheQueryText) {
  VORN_Index *index = filled("NAMES", {"A", "B", "C", "D"});
  struct Case {
    std::vector<VORN_QueryItem> items;
    const char *query;
  } cases[] = {
      {{key("A")}, "A"},
      {{key("A"), key("B"), op('/'), key("C"), op('&')}, "(A / B) & C"},
      {{key("A"), op('#'), key("B"), op('&')}, "#A & B"},
      {{key("A"), key("B"), key("C"), op('&'), op('$')}, "A $ B & C"},
      {{key("A"), op('#'), op('#')}, "##A"},
      {{}, ""},
  };
  for (const Case &c : cases) {
    std::string program = made(index, c.items);
    EXPECT_EQ(program, parsed(index, c.query)) << c.query;
    // The handle holds one program at a time and parsed() has just replaced it, so the items are
    // parsed again before the run.
    ASSERT_EQ(made(index, c.items), program);
    // The results are kept as copies, since the parse of the query text below overwrites the
    // program they came from.
    std::vector<int64_t> byKeys = segmentWise(index);
    std::vector<uint32_t> setByKeys = resultSet(index);
    ASSERT_EQ(VORN_dbParse(index, c.query, 0, nullptr), 0);
    EXPECT_EQ(byKeys, segmentWise(index)) << c.query;
    EXPECT_EQ(setByKeys, resultSet(index)) << c.query;
  }
}

TEST_F(KeyProgram, KeysNeedNoQuoting) {
  // In a query text these characters would act as operators, marks, quotes or separators; as items
  // the keys must reach the program unchanged, outer blanks and tab included.
  const char *awkward[] = {"O\"BRIEN", "A+B", "SMITH?", "(X)", "A & B", "#1/2", "NAMES =", " A\tB "};
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  uint32_t pointer = 1;
  for (const char *stored : awkward) ASSERT_EQ(VORN_dbInsert(index, stored, pointer++, 0), 0) << stored;
  pointer = 1;
  for (const char *wanted : awkward) {
    ASSERT_EQ(made(index, {key(wanted)}), wanted);
    // The nth key was stored with pointer n, so exactly that one pointer shows that the right key
    // was found.
    EXPECT_EQ(segmentWise(index), std::vector<int64_t>{pointer}) << wanted;
    EXPECT_EQ(resultSet(index), std::vector<uint32_t>{pointer}) << wanted;
    ++pointer;
  }
  // 79 characters is the longest key accepted; 80 are refused in
  // WrongItemsAreRefusedByTheirNumber. This key is not stored, so only the program is compared.
  std::string longest(79, 'L');
  EXPECT_EQ(made(index, {key(longest.c_str())}), longest);
}

TEST_F(KeyProgram, FuzzyKeysExpandAsTheirTerms) {
  // Key type S has keys in two parts split by a backslash. Two keys share the part SMITH, and
  // SMYTH and SMITHE are near spellings for the fuzzy flags to work on.
  VORN_Index *index = filled("NAMES", {"SMITH\\JOHN", "SMITH\\MARY", "SMYTH\\JOHN", "SMITHE", "SMITH"}, 'S');
  struct Case {
    std::vector<VORN_QueryItem> items;
    const char *query;
  } cases[] = {
      {{key("SMITH", '?')}, "\"SMITH\"?"},
      {{key("SMITH", '?'), key("X"), op('&')}, "SMITH? & X"},
      {{key("SMITH", 'P')}, "SMITH+"},
      {{key("SMITH\\JOHN", 'P')}, "SMITH+\\JOHN"},
      {{key("SMITH\\JON", 'S')}, "SMITH\\JON+"},
      {{key("SMITH\\", '\\')}, "SMITH\\"},
      {{key("SMITH\\MARY", '\\')}, "SMITH\\MARY"},
  };
  // The flag takes the place of the marks in the text: P matches a + on the first part and S a +
  // on the second. Both helpers return strings, so they can share one handle.
  for (const Case &c : cases) EXPECT_EQ(made(index, c.items), parsed(index, c.query)) << c.query;
  ASSERT_EQ(VORN_dbParse(index, "SMITH?", 800, nullptr), 0);
  EXPECT_EQ(made(index, {key("SMITH", '?')}, 800), programText(index)) << "the threshold";
}

TEST_F(KeyProgram, KeysAreLookedUpInTheirSequences) {
  VORN_Index *names = filled("NAMES", {"SMITH", "BOSTON"});
  VORN_Index *city = filled("CITY", {"X", "BOSTON"});
  // BOSTON is third here but second in NAMES and CITY, so its pointer is 3 instead of 2.
  VORN_Index *places = filled("PLACES", {"Y", "Z", "BOSTON"});
  ASSERT_EQ(made(names, {key("BOSTON", ' ', city), key("BOSTON", ' ', places), op('/'), key("BOSTON"), op('/')}),
            "BOSTON BOSTON / BOSTON /");
  const ProgramItem *program = names->segments->program;
  EXPECT_EQ(program[0].index, city);
  EXPECT_EQ(program[1].index, places);
  // Item 2 is the first OR, so the third key is at 3; having no index of its own, it falls back to
  // the handle's sequence.
  EXPECT_EQ(program[3].index, names);
  // Pointer 2 comes from both CITY and NAMES but is listed once.
  EXPECT_EQ(segmentWise(names), (std::vector<int64_t>{2, 3}));
  // The insert goes to CITY while the query runs on the NAMES handle, so finding 7 shows that the
  // key was looked up in CITY as it stands now.
  ASSERT_EQ(VORN_dbInsert(city, "NEW", 7, 0), 0);
  ASSERT_EQ(made(names, {key("NEW", ' ', city)}), "NEW");
  EXPECT_EQ(segmentWise(names), std::vector<int64_t>{7}) << "a key's own sequence has its inserts in place";
}

// The code is the number of the offending item, counted from 1. For operands left without an
// operator it is the last item: A, B, C, / leaves A and the OR of B and C, hence 4.
TEST_F(KeyProgram, WrongItemsAreRefusedByTheirNumber) {
  VORN_Index *index = open("NAMES");
  VORN_Index *city = open("CITY");
  ASSERT_NE(index, nullptr);
  ASSERT_NE(city, nullptr);
  // The address is kept after the close so that an item can name a sequence that is no longer
  // open.
  VORN_Index *closed = city;
  close(city);
  std::string tooLong(80, 'L');
  struct Case {
    std::vector<VORN_QueryItem> items;
    int16_t code;
  } cases[] = {
      {{key("A"), op('&')}, 2},
      {{op('#')}, 1},
      {{key("A"), key("B")}, 2},
      {{key("A"), key("B"), key("C"), op('/')}, 4},
      {{key("A"), key("B"), op('(')}, 3},
      {{key("A"), key("B"), op('=')}, 3},
      {{key("A"), {'X', ' ', nullptr, "B"}}, 2},
      {{key("A", 'Q')}, 1},
      {{key("A", '\0')}, 1},
      {{key(nullptr)}, 1},
      {{key("A"), key(tooLong.c_str()), op('/')}, 2},
      {{key("A"), key("B", ' ', closed), op('/')}, 2},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(VORN_dbParseKeys(index, c.items.data(), static_cast<int32_t>(c.items.size()), 0, nullptr), c.code)
        << c.code;
    // Checked for each case, since a refusal partway through, as at the fourth item, must not
    // leave the items before it behind.
    EXPECT_EQ(VORN_dbList(index), -2) << "a refused program leaves none";
    EXPECT_EQ(VORN_dbReturnQueryResult(index), nullptr);
  }
  VORN_QueryItem one = key("A");
  // A negative count, or a null array with a count of 1, is reported as item 1. A null handle
  // gives -1, and a null array with a count of 0 is a valid empty program.
  EXPECT_EQ(VORN_dbParseKeys(index, &one, -1, 0, nullptr), 1);
  EXPECT_EQ(VORN_dbParseKeys(index, nullptr, 1, 0, nullptr), 1);
  EXPECT_EQ(VORN_dbParseKeys(nullptr, &one, 1, 0, nullptr), -1);
  EXPECT_EQ(VORN_dbParseKeys(index, nullptr, 0, 0, nullptr), 0);
}

TEST_F(KeyProgramMemory, RunningOutLeavesNoProgram) {
  sweepFuzzyProgram([](VORN_Index *index) {
    VORN_QueryItem items[] = {key("SMITH\\", '\\'), key("SMITH", 'P'), op('/')};
    return VORN_dbParseKeys(index, items, 3, 0, nullptr);
  });
}

}  // namespace
}  // namespace vorn::testing
