// Key parts: their syntax, and the keys built from records.
#include "pipeline/keys/key_definition.h"

#include <gtest/gtest.h>

#include "pipeline/keys/match_keys.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

// Turns the text of key parts into KeyPart values and checks the keys that records yield through
// them. keyOf joins the two steps: it parses each part, points a RecordView at the caller's
// record, which must outlive the call, and hands both to buildKey. Parts that read dictionary
// fields need a MatchKeys with a dictionary loaded, so those tests set one up themselves. The last
// test asks whyNotReadable about a part before a record is read.
std::string keyOf(const std::vector<std::string> &parts, const std::string &record, char delimiter = '\0') {
  KeyDefinition definition;
  for (const std::string &part : parts) definition.push_back(parseKeyPart(part));
  RecordView view;
  view.raw = &record;
  view.delimiter = delimiter;
  return buildKey(definition, view);
}

TEST(KeyDefinitionTest, PartsParse) {
  KeyPart columns = parseKeyPart("12-20");
  EXPECT_EQ(columns.source, KeyPart::kColumns);
  EXPECT_EQ(columns.first, 12);
  EXPECT_EQ(columns.last, 20);
  KeyPart field = parseKeyPart("#3[2-4]");
  EXPECT_EQ(field.source, KeyPart::kField);
  EXPECT_EQ(field.first, 3);
  EXPECT_EQ(field.cutFirst, 2);
  EXPECT_EQ(field.cutLast, 4);
  KeyPart matchKey = parseKeyPart("{LN}[1]");
  EXPECT_EQ(matchKey.source, KeyPart::kMatchKeyField);
  EXPECT_EQ(matchKey.fieldName, "LN");
  // One number in brackets is a cut of one character, so [1] ends at 1 as well as starting there.
  EXPECT_EQ(matchKey.cutLast, 1);
}

TEST(KeyDefinitionTest, BadPartsAreRefused) {
  // Columns count from 1 and a range may not run backwards, so 0 and 5-3 are refused.
  for (const char *text : {"", "x", "0", "5-3", "12-", "#", "{}", "{ABC}", "{LN", "3[1-2", "3[]", "3x", "40000"})
    EXPECT_THROW(parseKeyPart(text), std::invalid_argument) << text;
}

// Over a header row a part may name a column; the other forms keep their
// meaning, and a bare name stays an error where there is no header.
TEST(KeyDefinitionTest, HeaderPartsNameColumns) {
  struct Case {
    std::string text;
    KeyPart::Source source;
    std::string fieldName;
    // Both are 0 where the part has no cut; [2] gives 2 and 2.
    int cutFirst, cutLast;
  } cases[] = {
      {"surname", KeyPart::kColumnName, "surname", 0, 0},
      {"date of birth[1-4]", KeyPart::kColumnName, "date of birth", 1, 4},
      {"zip[2]", KeyPart::kColumnName, "zip", 2, 2},
      {"#3", KeyPart::kField, "", 0, 0},
      {"{LN}", KeyPart::kMatchKeyField, "LN", 0, 0},
  };
  for (const Case &c : cases) {
    KeyPart part = parseHeaderKeyPart(c.text);
    EXPECT_EQ(part.source, c.source) << c.text;
    EXPECT_EQ(part.fieldName, c.fieldName) << c.text;
    EXPECT_EQ(part.cutFirst, c.cutFirst) << c.text;
    EXPECT_EQ(part.cutLast, c.cutLast) << c.text;
  }
  for (const char *text : {"", "zip[0]", "zip[3-1]", "zip[1]x]", "12-x"})
    EXPECT_THROW(parseHeaderKeyPart(text), std::invalid_argument) << text;
  EXPECT_THROW(parseKeyPart("surname"), std::invalid_argument);
}

TEST(KeyDefinitionTest, KeysFromColumnsAndFields) {
  struct Case {
    std::vector<std::string> parts;
    std::string record;
    std::string key;
  };
  // Blanks at the ends go, runs of blanks or tabs become one, and letters turn to capitals. The
  // cut comes after the trimming: columns 1-5 of " ABCDE" hold " ABCD", trimmed to "ABCD", whose
  // characters 2-3 are "BC"; cutting first would give "AB".
  const Case cases[] = {
      {{"1-10"}, "  Smith   x", "SMITH"},
      {{"1-12"}, "von  der\tBerg", "VON DER BER"},
      {{"1-5", "7-10"}, "JONES 1980", "JONES\\1980"},
      {{"1-5", "7-10"}, "JONES     ", ""},          // an empty part: no key
      {{"20-30"}, "SHORT", ""},                    // columns beyond the record
      {{"1-8"}, "A\\B\"C+D", "A B C D"},           // key and query characters
      {{"1-5[2-3]"}, " ABCDE", "BC"},
      {{"1-6"}, "m\xfcller", "M\xdcLLER"},         // Windows-1252 letters
  };
  for (const Case &c : cases) EXPECT_EQ(keyOf(c.parts, c.record), c.key) << c.record;
  // The key follows the order of the parts, not of the record, and the comma inside the quotes
  // does not end a field.
  EXPECT_EQ(keyOf({"#2", "#1[1]"}, "John,\"Smith, Jr\",x", ','), "SMITH, JR\\J");
  // A key that grows too long is cut to kLongestKey characters, not refused.
  EXPECT_EQ(keyOf({"1-100"}, std::string(100, 'A')), std::string(kLongestKey, 'A'));
}

TEST(KeyDefinitionTest, MatchKeyFieldsReadTheDictionarysRecord) {
  vorn::testing::TempDir dir;
  MatchKeys keys;
  keys.loadDictionary("PERSON", dir.write("person.dct", "FN c 10 s\nBD n 8 z\n"));
  // FN fills the first 10 characters and BD the next 8, so {BD}[1-4] reads 1980. The key comes
  // from this record; nothing is written to raw.
  keys.setRecord("PERSON", "John      19800131");
  std::string raw;
  RecordView view;
  view.raw = &raw;
  view.matchKeys = &keys;
  view.dictName = "PERSON";
  KeyDefinition definition = {parseKeyPart("{FN}"), parseKeyPart("{BD}[1-4]")};
  EXPECT_EQ(buildKey(definition, view), "JOHN\\1980");
}

TEST(KeyDefinitionTest, PartsThatNoRecordCanFill) {
  vorn::testing::TempDir dir;
  MatchKeys keys;
  keys.loadDictionary("PERSON", dir.write("person.dct", "FN c 10 s\nBD n 8 z\n"));
  struct Case {
    std::string part;
    size_t rawLength;
    std::string why;
  } cases[] = {
      {"{FN}", 0, ""},
      {"{BD}[1-8]", 0, ""},
      {"1-20", 20, ""},
      {"1-21", 0, ""},  // the record's length is not known
      {"#9", 5, ""},
      {"{QQ}", 0, "key part '{QQ}': the dictionary PERSON has no field QQ; its fields are FN BD"},
      {"{BD}[5-9]", 0, "key part '{BD}[5-9]': the field BD has 8 characters"},
      {"15-21", 20, "key part '15-21': column 21 is past the end of the record, which has 20 characters"},
  };
  // The reason is returned, not thrown, and compared whole. BD has characters 5 to 8, yet [5-9] is
  // refused because its end lies beyond them.
  for (const Case &c : cases) EXPECT_EQ(whyNotReadable(parseKeyPart(c.part), keys, "PERSON", c.rawLength), c.why);
}

}  // namespace
}  // namespace vorn::pipeline
