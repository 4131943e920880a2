// Fuzzes scrambled pattern files: the input, read as a plain pattern file,
// is scrambled line by line as vorn-scramble writes it (an input that
// already starts with the scrambled mark is taken as it is) and compiled
// as the pattern file of a process with the fields of both example
// dictionaries; example addresses and names are standardized with it.
#include <cstdint>
#include <string>

#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/scramble.h"
#include "support/memory_files.h"
#include "support/standardize_run.h"

namespace {

std::vector<std::string> records;

// The header line stays plain behind the mark; every later line is
// scrambled.  Lines end in LF.
std::string scrambled(const uint8_t *data, size_t size) {
  std::string plain(reinterpret_cast<const char *>(data), size);
  if (!plain.empty() && static_cast<unsigned char>(plain[0]) == vorn::kScrambledMark) return plain;
  std::string out(1, static_cast<char>(vorn::kScrambledMark));
  size_t start = 0;
  for (bool header = true; start < plain.size(); header = false) {
    size_t end = plain.find('\n', start);
    if (end == std::string::npos) end = plain.size();
    std::string line = plain.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!header) {
      line.resize(line.size() + 1);
      line.resize(vorn::scramble(vorn::kScrambleShift, line.data(), line.size() - 1));
    }
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  records = fuzzstan::startFuzzProcess("");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string file = scrambled(data, size);
  fuzzstan::runWithInput("fuzz.pat", reinterpret_cast<const uint8_t *>(file.data()), file.size(), "fuzz.stn", records);
  return 0;
}
