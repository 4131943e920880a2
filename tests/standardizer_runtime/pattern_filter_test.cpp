// The pattern filter against trying every pattern in turn: compiled rules
// files whose patterns a filter could wrongly skip (classes that a RETYPE
// gives or takes mid-record, floating patterns, more than 64 patterns,
// subroutines), run with the filter and with it taken away.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "runtime_fixture.h"
#include "standardizer/compiler/pattern_filter.h"
#include "standardizer/compiler/stan_handle.h"
#include "support/console.h"
#include "support/temp_dir.h"
#include "vorn/matchkey.h"
#include "vorn/standardizer.h"

namespace vorn::testing {
namespace {

constexpr char kClasses[] =
    "STREET ST T\n"
    "ST ST T\n"
    "AVE AVE T\n"
    "NORTH N D\n"
    "N N D\n"
    "APT APT U\n"
    "UNIT UNIT U\n"
    "BOX BOX B\n";

class PatternFilterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("ADDR.DCT", kAddressDictionary);
    dir_.write("ADDR.CLS", kClasses);
    dir_.write("ADDR.STN", "STANDARDIZE ADDR\nINTERACTIVE\nRECORD 80\nLINESINREC 2\n");
    ASSERT_EQ(VORN_mkInit(&context_), 0);
  }

  void TearDown() override {
    close();
    VORN_mkClose(context_);
  }

  bool compile(const std::string &patterns) {
    dir_.write("ADDR.PAT", "ADDR patterns\n" + patterns);
    int16_t keyLength = 0;
    return VORN_asStanComp("ADDR.STN", &stan_, context_, &keyLength) == 0;
  }

  void close() {
    if (stan_ != nullptr) {
      EXPECT_EQ(VORN_asCloseStan(stan_), 0);
    }
    stan_ = nullptr;
    console_.clear();
  }

  PatternFilter *&filter() { return static_cast<StanHandle *>(stan_)->programs->patternFilter[0]; }

  // The return code and match key of input.
  std::string run(const std::string &input) {
    std::string record(VORN_AS_RECORD_SIZE, '\0'), keys(VORN_AS_KEYS_SIZE, '\0'),
        aux(VORN_AS_AUX_SIZE, '\0'), raw(VORN_AS_RAW_SIZE, '\0');
    raw.replace(0, input.size(), input);
    int16_t firstCall = 1;
    int32_t code = VORN_asProcStan(stan_, record.data(), keys.data(), aux.data(), &firstCall, raw.data());
    return std::to_string(code) + ":" + keys.c_str();
  }

  std::string field(const char *name) {
    char value[64] = "";
    EXPECT_EQ(VORN_mkGet(context_, "ADDR", name, value), 0);
    std::string text = value;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.substr(text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  }

  // The same input run with the filter and with every pattern tried.
  void expectSameWithoutFilter(const std::string &input, const std::string &patterns) {
    std::string filtered = run(input);
    PatternFilter *kept = filter();
    filter() = nullptr;
    std::string tried = run(input);
    filter() = kept;
    EXPECT_EQ(filtered, tried) << patterns << "on: " << input;
  }

  // Runs each input, expects the street fields it gives (house, street,
  // type, unit) and the same run without the filter.
  struct FieldsCase {
    const char *input, *house, *street, *type, *unit;
  };
  void expectFields(const std::vector<FieldsCase> &cases) {
    for (const FieldsCase &c : cases) {
      run(c.input);
      EXPECT_EQ(field("HN"), c.house) << c.input;
      EXPECT_EQ(field("SN"), c.street) << c.input;
      EXPECT_EQ(field("ST"), c.type) << c.input;
      EXPECT_EQ(field("UN"), c.unit) << c.input;
      expectSameWithoutFilter(c.input, "");
    }
  }

  ConsoleCapture console_;
  TempDir dir_;
  CurrentFolder inFolder_{dir_.path()};
  VORN_MatchKeyContext *context_ = nullptr;
  VORN_StanHandle *stan_ = nullptr;
};

// Classes that a RETYPE gives let later patterns start; classes it takes
// away stop them, and the leading class follows.
TEST_F(PatternFilterRun, RetypesChangeWhichPatternsStart) {
  ASSERT_TRUE(compile("*B\n  RETYPE [1] T\n"
                      "*U\n  RETYPE [1] 0\n"
                      "T | T\n  COPY [1] {SN}\n  COPY [2] {ST}\n  EXIT\n"
                      "^ | ?\n  COPY [1] {HN}\n  COPY [2] {SN}\n  EXIT\n"
                      "?\n  COPY [1] {SN}\n"))
      << console_.text();
  expectFields({{"BOX ST", "", "BOX", "ST", ""},
                {"ST ST", "", "ST", "ST", ""},
                {"APT 12 OAK", "12", "OAK", "", ""},
                {"APT OAK", "", "OAK", "", ""},
                {"12 OAK", "12", "OAK", "", ""}});
}

// A RETYPE that leaves a token's class as it was changes no summary; one
// after it in the same actions that does change a class still lets the
// patterns of the new class start, and stops those of the old.
TEST_F(PatternFilterRun, RetypesThatKeepAClassBesideOnesThatChangeIt) {
  ASSERT_TRUE(compile("*T\n  RETYPE [1] T\n  RETYPE [1] U\n"
                      "T\n  COPY [1] {ST}\n  EXIT\n"
                      "U\n  COPY [1] {UN}\n  EXIT\n"
                      "?\n  COPY [1] {SN}\n"))
      << console_.text();
  expectFields({{"ST", "", "", "", "ST"}, {"OAK", "", "OAK", "", ""}, {"AVE ST", "", "", "", "AVE"}});
}

// A pattern that needs a class 'A' to 'F' the record lacks still starts
// where starting it may stop the program: after a positioned search over
// too many unknown words, at a value file with a bad line, and for a
// MultiRetype pattern, which matches without tokens.
TEST_F(PatternFilterRun, PatternsThatMayDoMoreThanFailStart) {
  ASSERT_TRUE(compile("%1? | B\n  COPY [1] {SN}\n")) << console_.text();
  std::string words;
  for (int i = 0; i < 30; ++i) words += std::string("Q") + static_cast<char>('A' + i % 26) + " ";
  EXPECT_EQ(run(words).substr(0, 3), "18:");
  close();
  dir_.write("bad.txt", "\"OAK\n");
  ASSERT_TRUE(compile("? = @bad.txt | B\n  COPY [1] {SN}\n")) << console_.text();
  EXPECT_NE(run("ELM ST").substr(0, 2), "0:");
  close();
  ASSERT_TRUE(compile("2*D\n  RETYPE [1] T\n  COPY \"X\" {UN}\n")) << console_.text();
  run("12 OAK ST");
  EXPECT_EQ(field("UN"), "X");
}

// The actions of a matched pattern read the operands' texts as they were
// when it matched, also after a RETYPE has changed their tokens.
TEST_F(PatternFilterRun, ActionsReadTheTextsTheOperandsHadWhenMatched) {
  ASSERT_TRUE(compile("^ | ? | T\n  RETYPE [2] T \"ELM\"\n  RETYPE [1] 0\n  COPY_S [2] {SN}\n"
                      "  COPY [1] {HN}\n  COPY_A [3] {ST}\n"))
      << console_.text();
  run("12 OLD MILL AVE");
  EXPECT_EQ(field("HN"), "12");
  EXPECT_EQ(field("SN"), "OLD MILL");
  EXPECT_EQ(field("ST"), "AVE");
}

// Random files of many patterns (past one word of the filter's sets), with
// floating patterns, retypes and a subroutine, over random records.
TEST_F(PatternFilterRun, RandomFilesMatchAsWithEveryPatternTried) {
  const char *leads[] = {"?", "^", "T", "D", "U", "B", "&", "+", "T = \"ST\"", "^ [{} > 10]"};
  const char *operands[] = {"?", "^", "T", "D", "U",  "B", "*T", "*U", "*?", "!T", "**",
                            "&", "+", "n", "T = \"ST\"", "^ [{} > 10]"};
  const char *firsts[] = {"", "", "", "*", "*", "#", "%1", "%-1"};
  const char *actions[] = {"COPY [1] {SN}", "COPY_S [1] {SN}", "COPY_A [1] {ST}", "RETYPE [1] 0",
                           "RETYPE [1] T", "RETYPE [1] B", "RETYPE [1] ?", "CONCAT [1] {HN}"};
  const char *words[] = {"12", "N", "OAK", "ST", "AVE", "APT", "4B", "BOX", "MILL", "\n", "UNIT", "7"};
  std::mt19937 random(20261231);
  auto pattern = [&]() {
    std::string text = std::string(firsts[random() % 8]) + leads[random() % (sizeof leads / sizeof leads[0])];
    std::string last;
    for (int k = static_cast<int>(random() % 3); k > 0; --k) {
      // "**" takes a plain class after it or ends the pattern.
      last = last == "**" ? leads[random() % 6] : operands[random() % (sizeof operands / sizeof operands[0])];
      text += " | " + last;
    }
    if (last != "**" && random() % 6 == 0) text += " | $";
    return text + "\n";
  };
  int compiled = 0;
  for (int file = 0; file < 40; ++file) {
    std::string text;
    for (int line = 0; line < 80; ++line) {
      text += random() % 20 == 0 ? "2*D\n" : pattern();
      for (int a = 1 + static_cast<int>(random() % 2); a > 0; --a) {
        text += std::string("  ") + actions[random() % (sizeof actions / sizeof actions[0])] + "\n";
      }
      int ending = static_cast<int>(random() % 8);
      if (ending == 0) text += "  EXIT\n";
      if (ending == 1) text += "  CALL sub\n";
    }
    text += "\\SUB sub\n";
    for (int line = 0; line < 6; ++line) text += pattern() + "  COPY [1] {UN}\n  RETYPE [1] 0\n";
    text += "\\END_SUB\n";
    if (!compile(text)) {
      if (file < 3) ADD_FAILURE() << console_.text();
      close();
      continue;
    }
    ++compiled;
    for (int record = 0; record < 60; ++record) {
      std::string input;
      for (int w = 1 + static_cast<int>(random() % 8); w > 0; --w) input += std::string(words[random() % 12]) + " ";
      expectSameWithoutFilter(input, text);
    }
    close();
  }
  EXPECT_GT(compiled, 10);
}

}  // namespace
}  // namespace vorn::testing
