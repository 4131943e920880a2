// Tokenizing and classifying address lines against a classification table
// of about 2,000 rows, mostly exact hits with some misspellings: lines per
// second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tables/table.h"
#include "tokenizer/tokenizer.h"
#include "vorn/frame.h"

namespace {

// Times the tokenizer on prepared address lines. Fixture writes a classification table of fixed
// address words and random street words, loads it into a registry, and builds the lines from the
// same words, so most of them hit the table. The registry and the control block are made once and
// serve every call; all random choices are made before the timed loop.
const char *const kSeparators = " ()-/,#&;:";
const char *const kStrips = " ,.'`;:";
const char *const kFixedRows[] = {
    "N N D",         "S S D",           "E E D",          "W W D",        "NORTH N D",
    "SOUTH S D",     "EAST E D",        "WEST W D",       "ST ST T 800",  "STREET ST T 800",
    "AVE AVE T 800", "AVENUE AVE T 800", "RD RD T",       "ROAD RD T 800", "BLVD BLVD T",
    "BOULEVARD BLVD T 800", "LN LN T", "LANE LN T 800",   "DR DR T",      "DRIVE DR T 800",
    "APT APT U",     "APARTMENT APT U 800", "SUITE STE U 800", "UNIT UNIT U", "FLOOR FL U 800",
};

struct Fixture {
  vorn::TableRegistry *registry = nullptr;
  vorn::TkControlBlock *block = nullptr;
  std::vector<std::string> lines;

  Fixture() {
    VORN_LibInit();
    std::mt19937 random(5);
    std::vector<std::string> streets;
    std::set<std::string> unique;
    // 1,975 street words and the 25 fixed rows make 2,000 rows; the set keeps a street word from
    // being added twice.
    while (streets.size() < 1975) {
      // Words have 4 to 10 letters, so the four-letter prefix written to the table below is always
      // complete.
      std::string word(4 + random() % 7, ' ');
      for (char &c : word) c = static_cast<char>('A' + random() % 26);
      if (unique.insert(word).second) streets.push_back(word);
    }
    std::string path = (std::filesystem::temp_directory_path() / "vorn-bench-class.cls").string();
    std::ofstream file(path);
    for (const char *row : kFixedRows) file << row << "\n";
    for (const std::string &street : streets) file << street << " " << street.substr(0, 4) << " S 800\n";
    // Closing writes out buffered rows; without it the load could see a shortened table.
    file.close();
    vorn::tblCreateRegistry(&registry);
    vorn::tkInit(&block);
    int errorRow;
    if (vorn::tkLoadClassTable(registry, "ClsTbl0", path.c_str(), &errorRow) != 0) std::abort();
    std::remove(path.c_str());

    const char *directions[] = {"N", "S", "EAST", "W", ""};
    const char *suffixes[] = {"ST", "AVE", "ROAD", "BLVD", "LANE", "DR"};
    const char *units[] = {"", ", APT 4B", ", SUITE 210", " UNIT 7", " # 12"};
    lines.push_back("123 N MAIN ST, APT 4B");
    while (lines.size() < 1024) {
      // A copy, so the misspelling changes the line and leaves the street list as it is in the
      // table.
      std::string street = streets[random() % streets.size()];
      // One line in five has a letter redrawn; the draw can return the same letter, so slightly
      // fewer are really misspelt.
      if (random() % 5 == 0) street[random() % street.size()] = static_cast<char>('A' + random() % 26);
      std::string line = std::to_string(1 + random() % 9999);
      const char *direction = directions[random() % 5];
      // An empty direction is skipped to avoid a double blank; the units carry their own leading
      // blank or comma.
      if (direction[0] != '\0') line += std::string(" ") + direction;
      line += " " + street + " " + suffixes[random() % 6] + units[random() % 5];
      lines.push_back(line);
    }
  }
  ~Fixture() {
    vorn::tkRelease(block);
    vorn::tblFreeAll(registry);
  }
};

void BM_TokenizeAddressLines(benchmark::State &state) {
  // Static, so the setup runs once even when the benchmark function is called again with another
  // iteration count.
  static Fixture f;
  size_t next = 0;
  vorn::Token *tokens;
  for (auto _ : state) {
    // The mask wraps only because there are exactly 1,024 lines, a power of two: after index 1023
    // comes 0.
    const std::string &line = f.lines[next++ & 1023];
    benchmark::DoNotOptimize(vorn::tkTokenize(f.block, f.registry, 0, line.c_str(), "ClsTbl0", "UNAMS",
                                              kSeparators, kStrips, 1, &tokens));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_TokenizeAddressLines);

}  // namespace
