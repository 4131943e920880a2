// The example standardizers of examples/standardize, run as a user runs
// them: compiled in (a copy of) their folder and fed their sample input
// file.  Each record's key string must hold the fields that the expected
// file names for it and blanks in every other field.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "standardizer/compiler/scramble.h"
#include "support/console.h"
#include "support/temp_dir.h"
#include "vorn/matchkey.h"
#include "vorn/standardizer.h"

namespace vorn::testing {
namespace {

const std::string kExampleDir = std::string(VORN_SOURCE_DIR) + "/examples/standardize";
const std::string kExpectedDir = std::string(VORN_SOURCE_DIR) + "/tests/examples";

// The fields of one match key: name to trimmed value.
using KeyFields = std::map<std::string, std::string>;

// One line of an expected file: the input line and the fields of each key
// in key order ("input => FN=JOHN LN=SMITH || HN=12 SN=ELM").
struct ExpectedRecord {
  std::string input;
  std::vector<KeyFields> keys;
};

bool startsField(const std::string &word) {
  return word.size() > 3 && word[2] == '=' && std::isupper(static_cast<unsigned char>(word[0])) &&
         std::isupper(static_cast<unsigned char>(word[1]));
}

KeyFields parseFields(const std::string &text) {
  KeyFields fields;
  std::string current;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (startsField(word)) {
      current = word.substr(0, 2);
      fields[current] = word.substr(3);
    } else {
      fields[current] += " " + word;
    }
  }
  return fields;
}

std::vector<ExpectedRecord> readExpected(const std::string &path) {
  std::vector<ExpectedRecord> records;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == ';') continue;
    size_t arrow = line.find(" => ");
    ExpectedRecord record{line.substr(0, arrow), {}};
    std::string rest = line.substr(arrow + 4);
    for (size_t bar; (bar = rest.find(" || ")) != std::string::npos; rest = rest.substr(bar + 4))
      record.keys.push_back(parseFields(rest.substr(0, bar)));
    record.keys.push_back(parseFields(rest));
    records.push_back(record);
  }
  return records;
}

std::string trimmed(const std::string &text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The field layout of a loaded dictionary.
struct FieldSlot {
  std::string name;
  int offset;
  int length;
};

std::vector<FieldSlot> layoutOf(VORN_MatchKeyContext *context, const char *dictionary) {
  int16_t count = 0;
  EXPECT_EQ(0, VORN_mkGetNumFields(context, dictionary, &count));
  std::vector<FieldSlot> slots;
  for (int16_t number = 1; number <= count; ++number) {
    char name[3], type[3];
    int16_t offset = 0, length = 0;
    EXPECT_EQ(0, VORN_mkGetFieldDef(context, dictionary, number, name, type, &offset, &length));
    slots.push_back({name, offset, length});
  }
  return slots;
}

// Cuts one key string into the fields of its dictionaries, in key order.
std::vector<KeyFields> cutKeys(const std::string &keys, const std::vector<std::vector<FieldSlot>> &layouts) {
  std::vector<KeyFields> cut;
  size_t start = 0;
  for (const auto &layout : layouts) {
    KeyFields fields;
    size_t length = 0;
    for (const FieldSlot &slot : layout) {
      std::string value = trimmed(keys.substr(start + slot.offset, slot.length));
      if (!value.empty()) fields[slot.name] = value;
      length += slot.length;
    }
    cut.push_back(fields);
    start += length;
  }
  return cut;
}

std::string describe(const KeyFields &fields) {
  std::string text;
  for (const auto &[name, value] : fields) text += name + "=" + value + " ";
  return text;
}

// Writes each output line to its C stream, as a host that wants the
// standardizer's output file does.
void writeToStream(void *stream, const char *text) { std::fputs(text, static_cast<FILE *>(stream)); }

// A copy of the example folder as the current directory, for one test.
class ExampleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto &entry : std::filesystem::directory_iterator(kExampleDir))
      std::filesystem::copy(entry.path(), folder_.file(entry.path().filename().string()));
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    savedFprintf_ = VORN_cbGet(VORN_CB_FPRINTF);
    VORN_cbSet(VORN_CB_FPRINTF, reinterpret_cast<VORN_Callback>(writeToStream));
    ASSERT_EQ(0, VORN_mkInit(&context_));
  }

  void TearDown() override {
    if (stan_ != nullptr) {
      EXPECT_EQ(0, VORN_asCloseStan(stan_));
    }
    VORN_mkClose(context_);
    VORN_cbSet(VORN_CB_FPRINTF, savedFprintf_);
    std::filesystem::current_path(previous_);
  }

  // Compiles spec and lays out its columns, as every host does once.
  void compile(const char *spec) {
    int16_t keyLength = 0;
    ASSERT_EQ(0, VORN_asStanComp(spec, &stan_, context_, &keyLength)) << console_.text();
    ASSERT_EQ(0, VORN_asSetNewFormats(stan_));
  }

  // What VORN_asProcStan gives for the next record: its code, the input
  // line (without its line end) and the key string.
  struct Record {
    int32_t code;
    std::string input;
    std::string keys;
  };

  Record next() {
    std::vector<char> record(VORN_AS_RECORD_SIZE, 0), keys(VORN_AS_KEYS_SIZE, 0), aux(VORN_AS_AUX_SIZE, 0),
        raw(VORN_AS_RAW_SIZE, 0);
    int32_t code = VORN_asProcStan(stan_, record.data(), keys.data(), aux.data(), &firstCall_, raw.data());
    std::string input = raw.data();
    input.erase(input.find_last_not_of("\r\n") + 1);
    return {code, input, keys.data()};
  }

  // Standardizes the whole input file; checks every record against the
  // expected file and the output file against the key strings, and hands
  // back the key string of each input line.
  std::map<std::string, std::string> checkRun(const std::string &expectedFile,
                                              const std::vector<const char *> &dictionaries,
                                              const char *outputFile) {
    std::vector<std::vector<FieldSlot>> layouts;
    for (const char *dictionary : dictionaries) layouts.push_back(layoutOf(context_, dictionary));
    std::vector<ExpectedRecord> expected = readExpected(kExpectedDir + "/" + expectedFile);
    EXPECT_FALSE(expected.empty());

    std::vector<std::string> keyStrings;
    std::map<std::string, std::string> keysOfInput;
    for (Record got = next(); got.code != 11; got = next()) {
      size_t n = keyStrings.size();
      if (got.code != 0 || n >= expected.size() || expected[n].input != got.input) {
        ADD_FAILURE() << "record " << n + 1 << " gave code " << got.code << " for " << got.input
                      << " (more records than expected lines, or out of step with them)\n"
                      << console_.text();
        break;
      }
      std::vector<KeyFields> fields = cutKeys(got.keys, layouts);
      for (size_t k = 0; k < fields.size(); ++k)
        EXPECT_EQ(describe(expected[n].keys[k]), describe(fields[k])) << "input: " << got.input;
      keyStrings.push_back(got.keys);
      keysOfInput[got.input] = got.keys;
    }
    EXPECT_EQ(expected.size(), keyStrings.size());
    VORN_asCloseStan(stan_);
    stan_ = nullptr;
    checkOutputFile(outputFile, keyStrings, layouts);
    return keysOfInput;
  }

  // The output file holds one line per record and process, beginning with
  // that process's match key.
  void checkOutputFile(const char *outputFile, const std::vector<std::string> &keyStrings,
                       const std::vector<std::vector<FieldSlot>> &layouts) {
    std::ifstream out(outputFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(keyStrings.size() * layouts.size(), lines.size());
    for (size_t n = 0; n < keyStrings.size(); ++n) {
      size_t start = 0;
      for (size_t p = 0; p < layouts.size(); ++p) {
        size_t length = layouts[p].back().offset + layouts[p].back().length;
        EXPECT_EQ(keyStrings[n].substr(start, length), lines[n * layouts.size() + p].substr(0, length))
            << "output line " << n * layouts.size() + p + 1;
        start += length;
      }
    }
  }

  TempDir folder_;
  std::filesystem::path previous_;
  VORN_Callback savedFprintf_ = nullptr;
  ConsoleCapture console_;
  VORN_MatchKeyContext *context_ = nullptr;
  VORN_StanHandle *stan_ = nullptr;
  int16_t firstCall_ = 1;
};

TEST_F(ExampleFolder, AddressesGiveTheirExpectedKeys) {
  compile("usaddr.stn");
  std::string key = checkRun("addresses.expected", {"usaddr"}, "addresses.out")["350 5TH AVE"];
  ASSERT_EQ(109u, key.size());
  EXPECT_EQ("   350", key.substr(0, 6)) << "house number, right-justified";
  EXPECT_EQ("   5TH                   ", key.substr(18, 25)) << "numbered street, digits in four columns";
}

TEST_F(ExampleFolder, LinesEndingInCrLfGiveTheSameKeys) {
  std::string text = readFile("addresses.txt"), crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream("addresses.txt", std::ios::binary) << crlf;
  compile("usaddr.stn");
  checkRun("addresses.expected", {"usaddr"}, "addresses.out");
}

TEST_F(ExampleFolder, NamesGiveTheirExpectedKeys) {
  compile("usname.stn");
  checkRun("names.expected", {"usname"}, "names.out");
}

TEST_F(ExampleFolder, PersonRecordsGiveTheNameKeyThenTheAddressKey) {
  compile("person.stn");
  checkRun("persons.expected", {"usname", "usaddr"}, "persons.out");
}

TEST_F(ExampleFolder, ScrambledRulesGiveTheSameKeys) {
  for (const std::string rules : {"usname.pat", "usaddr.pat"}) {
    std::filesystem::rename(rules, rules + ".plain");
    ASSERT_EQ(0, scramblePatternFile((rules + ".plain").c_str(), rules.c_str()));
  }
  compile("person.stn");
  EXPECT_EQ(std::string::npos, console_.text().find("non-encrypted"));
  checkRun("persons.expected", {"usname", "usaddr"}, "persons.out");
}

// A line longer than the reader takes (1,025 characters) is one failed
// record: its rest does not come back as a record of its own, which would
// put every later key one record off its input line.
TEST_F(ExampleFolder, AnOverlongLineIsOneFailedRecord) {
  std::ofstream("addresses.txt") << "12 " << std::string(1100, 'X') << "\n34 ELM ST\n";
  compile("usaddr.stn");
  EXPECT_EQ(8, next().code);
  Record second = next();
  EXPECT_EQ(0, second.code);
  EXPECT_EQ("34 ELM ST", second.input);
  EXPECT_EQ(11, next().code);
}

}  // namespace
}  // namespace vorn::testing
