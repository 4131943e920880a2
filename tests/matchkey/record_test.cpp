// Field access on match-key records: justification by type, reading,
// copying, clearing, describing fields, and the codes.
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "frame/text.h"
#include "matchkey/matchkey.h"

#include "matchkey_fixture.h"
#include "support/console.h"

namespace vorn::testing {
namespace {

// Sets and reads fields of one shared record layout and checks the exact characters stored, the
// caller's text afterwards and the returned codes. SetUp loads dictionary k anew for each test, so
// changes to the record do not carry over. The fixture's set() writes a value and reads the field
// back, while record() shows the whole record and so also reveals writes outside a field. One test
// skips the public calls and compares the trimmed read with a plain read followed by a trim.
class RecordTest : public MatchKeyTest {
 protected:
  // The base SetUp creates the context that loadDict needs, so it runs first. The fields start at
  // 0 (ns), 6 (n), 8 (c), 10 (m), 15 (mn) and 23 (t), and the record is 28 long; the expected
  // strings below depend on this.
  void SetUp() override {
    MatchKeyTest::SetUp();
    ASSERT_EQ(loadDict("k", "ns ns 6 z\nn n 2 z\nc c 2 s\nm m 5 s\nmn mn 8 s\nt c 5 s\n"), 0);
  }
};

// NS and N align right and keep the last digits when too long; C aligns left and keeps the first
// characters. NS also drops leading zeros, in the caller's text as well, but leaves one for "000".
// M treats digits alone like a number and other text like C. MN puts the leading number at the
// right of the first four columns with the rest after it, so "12TH STREET" becomes "  12TH STREET"
// and is cut to "  12TH S".
TEST_F(RecordTest, ValuesAreJustifiedByFieldType) {
  struct Case {
    const char *field;
    const char *value;
    const char *stored;
    const char *valueAfter;
  } cases[] = {
      {"ns", "00042", "    42", "42"},
      {"ns", "000", "     0", "0"},
      {"ns", "1234567", "234567", "1234567"},
      {"n", "987", "87", "987"},
      {"n", "007", "07", "007"},
      {"c", "987", "98", "987"},
      {"c", "x", "x ", "x"},
      {"m", "12B", "12B  ", "12B"},
      {"m", "0012", "   12", "12"},
      {"m", "\xE9t\xE9", "\xE9t\xE9  ", "\xE9t\xE9"},
      {"mn", "5TH", "   5TH  ", "5TH"},
      {"mn", "23RD", "  23RD  ", "23RD"},
      {"mn", "105TH", " 105TH  ", "105TH"},
      {"mn", "1000TH", "1000TH  ", "1000TH"},
      {"mn", "MAIN", "MAIN    ", "MAIN"},
      {"mn", "0007", "   7    ", "7"},
      {"mn", "12TH STREET", "  12TH S", "12TH STREET"},
      {"t", "", "     ", ""},
  };
  // The record is not cleared between cases, so the padding has to overwrite what was there: "x"
  // after "98" must give "x " and not "x8".
  for (const Case &c : cases) {
    std::string after;
    EXPECT_EQ(set("k", c.field, c.value, &after), c.stored) << c.field << " " << c.value;
    EXPECT_EQ(after, c.valueAfter) << c.field << " " << c.value;
  }
}

TEST_F(RecordTest, NumericNameWithTooManyDigitsIsReportedAndStored) {
  ConsoleCapture console;
  // Five digits do not fit the four number columns, so the value is stored from the left. set()
  // still expects code 0: the message is a warning, not a failure.
  EXPECT_EQ(set("k", "mn", "12345TH"), "12345TH ");
  EXPECT_EQ(console.text(), "Bad numeric name for input:  12345TH  - continuing\n");
}

TEST_F(RecordTest, WritesStayInsideTheField) {
  ASSERT_EQ(VORN_mkCopyFromString(context, "k", std::string(28, '*').c_str()), 0);
  set("k", "c", "longer than the field");
  set("k", "m", "1");
  // Eight stars remain before c and thirteen after m (8 + 2 + 5 + 13 = 28), so neither the
  // overlong value nor the padding spilled over.
  EXPECT_EQ(record("k"), "********lo    1*************");
  EXPECT_EQ(VORN_mkClear(context, "K"), 0);
  EXPECT_EQ(record("k"), std::string(28, ' '));
}

TEST_F(RecordTest, CopyFromStringFillsTheRestWithNul) {
  // The two characters are followed by 26 NULs, not blanks. Field c starts at 8, inside the NULs,
  // and therefore reads as an empty string.
  ASSERT_EQ(VORN_mkCopyFromString(context, "k", "AB"), 0);
  char out[40];
  ASSERT_EQ(VORN_mkCopy(context, "k", out), 0);
  EXPECT_STREQ(out, "AB");
  EXPECT_EQ(field("k", "c"), "");
  // A null source counts as empty text and clears the record to NULs; a source of 40 characters is
  // cut at the record length of 28.
  ASSERT_EQ(VORN_mkCopyFromString(context, "k", nullptr), 0);
  ASSERT_EQ(VORN_mkCopy(context, "k", out), 0);
  EXPECT_STREQ(out, "");
  ASSERT_EQ(VORN_mkCopyFromString(context, "k", std::string(40, 'z').c_str()), 0);
  EXPECT_EQ(record("k"), std::string(28, 'z'));
}

TEST_F(RecordTest, GetKeepsTrailingBlanks) {
  set("k", "t", "AB");
  EXPECT_EQ(field("k", "T"), "AB   ");
}

// The trimmed read of a field gives what trimming the field's text gives,
// in a narrow field and in one that is read eight characters at a time.
TEST_F(RecordTest, TrimmedFieldIsTheTrimmedText) {
  // A width of 21 is two groups of eight and five left over, so both the grouped read and its
  // remainder are covered.
  ASSERT_EQ(loadDict("w", "t c 21 s\n"), 0);
  for (const char *dict : {"k", "w"}) {
    MatchKeyDictionary *dictionary = nullptr;
    ASSERT_EQ(mkResolve(context, dict, &dictionary), 0);
    const MatchKeyField *field = mkFindField(dictionary, "t");
    ASSERT_NE(field, nullptr);
    size_t width = static_cast<size_t>(field->length);
    std::vector<std::string> contents;
    for (size_t at = 0; at < width; ++at) {
      // The third text holds a NUL, which ends the field's text early; its length is given so that
      // the B after it is kept.
      for (const std::string &text : {std::string("A"), std::string("AB C"), std::string("A\0B", 3)}) {
        std::string content(width, ' ');
        // Text that would run past the field is cut: at position 19 of 21, "AB C" contributes just
        // "AB", and content keeps its width.
        content.replace(at, std::min(text.size(), width - at), text.substr(0, width - at));
        contents.push_back(content);
      }
    }
    contents.push_back(std::string(width, ' '));
    contents.push_back(std::string(width, 'Z'));
    for (const std::string &content : contents) {
      // Written straight into the record, since a set would justify the value and could not carry
      // a NUL or the chosen leading blanks.
      std::memcpy(dictionary->record + field->offset, content.data(), width);
      for (bool keepLeading : {false, true}) {
        char expected[32];
        mkGetField(dictionary, *field, expected);
        if (keepLeading)
          strCutTrim(expected, static_cast<int>(std::strlen(expected)));
        else
          strTrim(expected);
        char out[32];
        mkGetTrimmedField(dictionary, *field, keepLeading, out);
        EXPECT_STREQ(out, expected) << "[" << content << "] " << keepLeading;
      }
    }
  }
}

TEST_F(RecordTest, UnknownNamesLeaveEverythingUnchanged) {
  // An array and not a literal, because a set may rewrite the caller's text: on field ns this
  // value would come back as "42".
  char value[] = "00042";
  char out[40] = "untouched";
  char pair[2];
  int16_t number = 0, offset = 0, length = 0;
  char missing = 0, name[3], type[3];
  EXPECT_EQ(VORN_mkSet(context, "nope", "ns", value), kMkNameInvalid);
  EXPECT_EQ(VORN_mkSet(context, "k", "zz", value), kMkFieldNotFound);
  EXPECT_STREQ(value, "00042");
  EXPECT_EQ(VORN_mkGet(context, "k", "zz", out), kMkFieldNotFound);
  EXPECT_EQ(VORN_mkGet(context, "", "c", out), kMkNameInvalid);
  EXPECT_EQ(VORN_mkCopy(context, "nope", out), kMkNameInvalid);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(VORN_mkAttrib(context, "k", "zz", pair, &offset, &length, &missing), kMkFieldNotFound);
  // Field numbers run from 1 to 6 here, so 7 and 0 are the nearest invalid ones on each side.
  EXPECT_EQ(VORN_mkGetFieldDef(context, "k", 7, name, type, &offset, &length), kMkFieldNotFound);
  EXPECT_EQ(VORN_mkGetFieldDef(context, "k", 0, name, type, &offset, &length), kMkFieldNotFound);
  EXPECT_EQ(VORN_mkGetNumFields(context, "nope", &number), kMkNameInvalid);
  EXPECT_EQ(VORN_mkGetLen(context, nullptr, &number), kMkNameInvalid);
  EXPECT_EQ(VORN_mkClear(nullptr, "k"), kMkNameInvalid);
  EXPECT_EQ(record("k"), std::string(28, ' '));
}

// A null output skips that result but not the checks: an unknown field is still reported when its
// text is not wanted.
TEST_F(RecordTest, NullOutputsAreNotWanted) {
  int16_t offset = 0;
  EXPECT_EQ(VORN_mkGet(context, "k", "c", nullptr), kMkOk);
  EXPECT_EQ(VORN_mkCopy(context, "k", nullptr), kMkOk);
  EXPECT_EQ(VORN_mkAttrib(context, "k", "c", nullptr, &offset, nullptr, nullptr), kMkOk);
  // Field c follows ns and n, 6 + 2 = 8.
  EXPECT_EQ(offset, 8);
  EXPECT_EQ(VORN_mkGetNumFields(context, "k", nullptr), kMkOk);
  EXPECT_EQ(VORN_mkGetFieldDef(context, "k", 1, nullptr, nullptr, nullptr, nullptr), kMkOk);
  EXPECT_EQ(VORN_mkGetLen(context, "k", nullptr), kMkOk);
  EXPECT_EQ(VORN_mkGet(context, "k", "zz", nullptr), kMkFieldNotFound);
}

TEST_F(RecordTest, CodeTexts) {
  char text[65];
  // Success has an empty text, and codes without a text, negative ones included, share one. The
  // leading blanks are part of the texts.
  struct Case {
    int32_t code;
    const char *text;
  } cases[] = {{0, ""},
               {1, "No memory for loading match key"},
               {5, " Match key name invalid or not found"},
               {8, " mkDictLoad: numeric name field too short - must be > 2"},
               {9, "Return code undefined"},
               {-1, "Return code undefined"}};
  for (const Case &c : cases) {
    VORN_mkQueryCodeEnum(c.code, text);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
}  // namespace vorn::testing
