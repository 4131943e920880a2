// Whole standardizers from specification, pattern, classification and
// dictionary files: compiled by VORN_asStanComp and run record by record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/console.h"
#include "support/temp_dir.h"
#include "vorn/matchkey.h"
#include "vorn/standardizer.h"

namespace vorn::testing {
namespace {

constexpr char kDictionary[] =
    "HN N 10 S\n"
    "PD C 2 S\n"
    "SN C 20 S\n"
    "ST C 4 S\n"
    "UT C 4 S\n"
    "UN C 6 S\n"
    "SX C 4 S\n";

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

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    saved_ = here;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    dir_.write("ADDR.DCT", kDictionary);
    dir_.write("ADDR.CLS", kClasses);
    dir_.write("ADDR.PAT", kPatterns);
    ASSERT_EQ(VORN_mkInit(&context_), 0);
    keys_.assign(VORN_AS_KEYS_SIZE, '\0');
    aux_.assign(VORN_AS_AUX_SIZE, '\0');
    raw_.assign(VORN_AS_RAW_SIZE, '\0');
  }

  void TearDown() override {
    if (stan_ != nullptr) {
      EXPECT_EQ(VORN_asCloseStan(stan_), 0);
    }
    VORN_mkClose(context_);
    ASSERT_EQ(chdir(saved_.c_str()), 0);
  }

  void compile(const std::string &spec) {
    dir_.write("ADDR.STN", spec);
    int16_t keyLength = 0;
    ASSERT_EQ(VORN_asStanComp("ADDR.STN", &stan_, context_, &keyLength), 0) << console_.text();
    EXPECT_EQ(keyLength, 50);
  }

  int32_t proc(const std::string &input = "") {
    std::string record(VORN_AS_RECORD_SIZE, '\0');
    keys_[0] = aux_[0] = '\0';
    std::copy(input.begin(), input.end(), raw_.begin());
    raw_[input.size()] = '\0';
    return VORN_asProcStan(stan_, record.data(), keys_.data(), aux_.data(), &firstCall_, raw_.data());
  }

  std::string field(const char *name) {
    char value[64] = "";
    EXPECT_EQ(VORN_mkGet(context_, "ADDR", name, value), 0);
    std::string text = value;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
  }

  ConsoleCapture console_;
  TempDir dir_;
  std::string saved_;
  VORN_MatchKeyContext *context_ = nullptr;
  VORN_StanHandle *stan_ = nullptr;
  std::vector<char> keys_, aux_, raw_;
  int16_t firstCall_ = 1;
};

TEST_F(EndToEnd, InteractiveAddressesBecomeMatchKeys) {
  compile("STANDARDIZE ADDR\nINTERACTIVE\nRECORD 80\n");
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
    EXPECT_EQ(std::string(keys_.data()).size(), 50u);
  }
}

TEST_F(EndToEnd, FileInputWritesOneOutputLinePerRecord) {
  dir_.write("in.txt", "1 MAIN ST\n2 N OAK AVE\n");
  compile("STANDARDIZE ADDR\nRECORD 80\nINFILE in.txt\nOUTFILE out.txt\n");
  EXPECT_EQ(proc(), 0);
  EXPECT_EQ(std::string(raw_.data()), "1 MAIN ST\n");
  EXPECT_EQ(proc(), 0);
  EXPECT_EQ(proc(), 11);
  ASSERT_EQ(VORN_asCloseStan(stan_), 0);
  stan_ = nullptr;
  std::string key1 = std::string(9, ' ') + "1" + "  " + "MAIN" + std::string(16, ' ') + "ST  " +
                     std::string(10, ' ') + "M500";
  std::string key2 = std::string(9, ' ') + "2" + "N " + "OAK" + std::string(17, ' ') + "AVE " +
                     std::string(10, ' ') + "O200";
  EXPECT_EQ(readFile(dir_.file("out.txt")), key1 + "1 MAIN ST\n" + key2 + "2 N OAK AVE\n");
}

}  // namespace
}  // namespace vorn::testing
