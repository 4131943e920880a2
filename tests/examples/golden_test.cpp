// The example standardizers against the output they gave when these
// fixtures were made: every byte of each output file, and each record's key
// string, must stay as it was.  A change meant to alter the output renews
// the fixtures by running this program with VORN_WRITE_GOLDEN=1 and shows
// the difference in the commit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/console.h"
#include "support/temp_dir.h"
#include "vorn/matchkey.h"
#include "vorn/standardizer.h"

namespace vorn::testing {
namespace {

const std::string kExamplesDir = std::string(VORN_SOURCE_DIR) + "/examples";
const std::string kGoldenDir = std::string(VORN_SOURCE_DIR) + "/tests/examples/golden";

// One run: the specification (in its folder of the examples), the input
// file it reads, the dictionaries of its key string in order, and the
// fixture that holds its output file.
struct GoldenCase {
  const char *folder;
  const char *spec;
  const char *input;
  std::vector<const char *> dictionaries;
  const char *fixture;
};

const GoldenCase kCases[] = {
    {"standardize", "usaddr.stn", "addresses.txt", {"usaddr"}, "addresses.out"},
    {"standardize", "usname.stn", "names.txt", {"usname"}, "names.out"},
    {"standardize", "person.stn", "persons.txt", {"usname", "usaddr"}, "persons.out"},
    {"link", "link.stn", "input.txt", {"../standardize/usname", "../standardize/usaddr"}, "link_input.out"},
    {"link", "link.stn", "reference.txt", {"../standardize/usname", "../standardize/usaddr"}, "link_reference.out"},
};

void writeToStream(void *stream, const char *text) { std::fputs(text, static_cast<FILE *>(stream)); }

// The specification of the case as a file of the copied folder that reads
// the case's input into golden.out: the example's INFILE, OUTFILE and
// INTERACTIVE lines give way to the case's own.
std::string writeSpec(const std::filesystem::path &folder, const GoldenCase &test) {
  std::ifstream original(folder / test.spec);
  std::string text;
  for (std::string line; std::getline(original, line);) {
    if (line.starts_with("INFILE") || line.starts_with("OUTFILE") || line.starts_with("INTERACTIVE")) continue;
    text += line + "\n";
  }
  text += std::string("INFILE ") + test.input + "\nOUTFILE golden.out\n";
  std::ofstream(folder / "golden.stn") << text;
  return (folder / "golden.stn").string();
}

int keyLengthOf(VORN_MatchKeyContext *context, const char *dictionary) {
  int16_t count = 0, offset = 0, length = 0;
  char name[3], type[3];
  EXPECT_EQ(0, VORN_mkGetNumFields(context, dictionary, &count));
  EXPECT_EQ(0, VORN_mkGetFieldDef(context, dictionary, count, name, type, &offset, &length));
  return offset + length;
}

// Runs the case in a copy of the examples; hands back the output file and
// the key string of every record.
struct GoldenRun {
  std::string outputFile;
  std::vector<std::string> keyStrings;
  std::vector<int> keyLengths;
};

GoldenRun run(const GoldenCase &test) {
  TempDir copy;
  std::filesystem::copy(kExamplesDir, copy.path(), std::filesystem::copy_options::recursive);
  std::filesystem::path folder = std::filesystem::path(copy.path()) / test.folder;
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  ConsoleCapture console;
  VORN_Callback savedFprintf = VORN_cbGet(VORN_CB_FPRINTF);
  VORN_cbSet(VORN_CB_FPRINTF, reinterpret_cast<VORN_Callback>(writeToStream));

  GoldenRun result;
  VORN_MatchKeyContext *context = nullptr;
  VORN_StanHandle *stan = nullptr;
  EXPECT_EQ(0, VORN_mkInit(&context));
  int16_t keyLength = 0;
  EXPECT_EQ(0, VORN_asStanComp(writeSpec(folder, test).c_str(), &stan, context, &keyLength)) << console.text();
  EXPECT_EQ(0, VORN_asSetNewFormats(stan));
  for (const char *dictionary : test.dictionaries) result.keyLengths.push_back(keyLengthOf(context, dictionary));
  std::vector<char> record(VORN_AS_RECORD_SIZE), keys(VORN_AS_KEYS_SIZE), aux(VORN_AS_AUX_SIZE),
      raw(VORN_AS_RAW_SIZE);
  int16_t firstCall = 1;
  for (;;) {
    std::fill(record.begin(), record.end(), 0);
    keys[0] = aux[0] = 0;
    int32_t code = VORN_asProcStan(stan, record.data(), keys.data(), aux.data(), &firstCall, raw.data());
    if (code == VORN_AS_END_OF_INPUT) break;
    EXPECT_EQ(0, code) << "record " << result.keyStrings.size() + 1 << ": " << raw.data() << console.text();
    if (code != 0) break;
    result.keyStrings.push_back(keys.data());
  }
  EXPECT_EQ(0, VORN_asCloseStan(stan));
  VORN_mkClose(context);
  VORN_cbSet(VORN_CB_FPRINTF, savedFprintf);
  result.outputFile = readFile((folder / "golden.out").string());
  std::filesystem::current_path(previous);
  return result;
}

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, OutputIsByteForByteAsBefore) {
  const GoldenCase &test = GetParam();
  GoldenRun got = run(test);
  std::string fixture = kGoldenDir + "/" + test.fixture;
  if (std::getenv("VORN_WRITE_GOLDEN") != nullptr) {
    std::ofstream(fixture, std::ios::binary) << got.outputFile;
  }
  std::vector<std::string> expected = linesOf(readFile(fixture)), lines = linesOf(got.outputFile);
  ASSERT_EQ(expected.size(), lines.size()) << "lines of " << test.fixture;
  for (size_t n = 0; n < lines.size(); ++n) EXPECT_EQ(expected[n], lines[n]) << test.fixture << " line " << n + 1;
  EXPECT_EQ(readFile(fixture), got.outputFile) << "line ends of " << test.fixture;

  size_t processes = test.dictionaries.size();
  ASSERT_EQ(got.keyStrings.size() * processes, expected.size());
  for (size_t r = 0; r < got.keyStrings.size(); ++r) {
    std::string keys;
    for (size_t p = 0; p < processes; ++p) keys += expected[r * processes + p].substr(0, got.keyLengths[p]);
    EXPECT_EQ(keys, got.keyStrings[r]) << test.fixture << " record " << r + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, Golden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) {
                           std::string name = info.param.fixture;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace vorn::testing
