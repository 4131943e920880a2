// Compiling a standardizer: a specification file with one process whose
// pattern file holds 1,000 patterns of every kind of operand and action,
// plain and scrambled; patterns compiled per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "standardizer/compiler/scramble.h"
#include "vorn/frame.h"
#include "vorn/standardizer.h"

namespace {

// Counts the generated patterns, the figure both rates rest on; the fixed pattern at the head of
// patternFile() comes on top.
constexpr int kPatterns = 1000;

// The order matters: patternFile() refers to entries by index, with T at 2, *T at 3 and ** at 4,
// and its draws modulo 14 run from ^ at 0 to {SN} at 13.
const char *const kOperands[] = {"^",
                                 "?",
                                 "T",
                                 "*T",
                                 "**",
                                 "+",
                                 "&",
                                 "!D",
                                 "2",
                                 "(1:3)",
                                 "T=\"ST\",\"AVE\"",
                                 "?[{} LEN > 2]",
                                 "^=1,2,3",
                                 "{SN}",
                                 "$",
                                 "n"};
// EXIT has to stay last: a draw modulo 8 stops short of it, while a draw modulo 9 can reach it.
const char *const kActions[] = {"COPY [1] {HN}",     "CONCAT [1] Var",         "COPY_S [1](n) {SN}",
                                "RETYPE [1] A",      "COPY_A [1] {ST}",        "MOVE Var {SN}",
                                "PREFIX \"X\" {ST}", "CONVERT [1] @t.tbl TKN", "EXIT"};

// The fixed seed makes repeated calls return the same text, so the plain and the scrambled
// benchmark compile the same patterns.
std::string patternFile() {
  std::mt19937 random(3);
  std::string text = ";; benchmark patterns\nT\nCOPY [1] Var\n";
  for (int i = 0; i < kPatterns; ++i) {
    int operands = 1 + static_cast<int>(random() % 4);
    size_t previous = random() % 14;
    std::string line = kOperands[previous];
    for (int k = 1; k < operands; ++k) {
      size_t next = random() % 14;
      // Keeps ** from being followed by *T or another ** by putting T there: draws of 4 and then 3
      // give "** | T". previous then takes the replaced index, so the next operand is judged by
      // what was really written.
      if (previous == 4 && (next == 3 || next == 4)) next = 2;
      line += std::string(" | ") + kOperands[next];
      previous = next;
    }
    // Of the two action lines only the second can be EXIT, so another action comes before it.
    text += line + "\n" + kActions[random() % 8] + "\n" + kActions[random() % 9] + "\n";
  }
  return text;
}

struct Fixture {
  std::string directory;
  VORN_MatchKeyContext *context = nullptr;

  Fixture() {
    VORN_LibInit();
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place, which is why it gets the string's writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    directory = pattern;
    write("Addr.pat", patternFile());
    write("Addr.cls", "STREET ST T\nAVENUE AVE T\nNORTH N D\n");
    write("Addr.dct", "SN C 20 S\nST C 4 S\nHN N 6 Z\n");
    write("t.tbl", "AVENUE AVE\nSTREET ST 850\n");
    write("addresses.stn", "RECORD 80\nSTANDARDIZE Addr\n");
    // The specification and pattern files are later named without a folder, so this must be the
    // current directory before anything compiles.
    if (chdir(directory.c_str()) != 0) std::abort();
    VORN_mkInit(&context);
  }
  ~Fixture() {
    VORN_mkClose(context);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  // The temporary stream closes at the end of the statement, so the text is complete on disk
  // before a compile reads it. An existing file is replaced.
  void write(const std::string &name, const std::string &text) {
    std::ofstream(directory + "/" + name) << text;
  }
  // Closing the handle is part of the measured time; the context is shared by successive compiles.
  void compileOnce(benchmark::State &state) {
    VORN_StanHandle *stan = nullptr;
    int16_t keyLength = 0;
    if (VORN_asStanComp("addresses.stn", &stan, context, &keyLength) != 0)
      state.SkipWithError("compile failed");
    VORN_asCloseStan(stan);
  }
};

Fixture &fixture() {
  static Fixture instance;
  return instance;
}

void silent(const char *) {}

void BM_CompilePlainPatternFile(benchmark::State &state) {
  Fixture &f = fixture();
  VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(silent));
  // The folder outlives a single benchmark, so Addr.pat may still hold the scrambled text and is
  // written anew before timing starts.
  f.write("Addr.pat", patternFile());
  for (auto _ : state) f.compileOnce(state);
  state.SetItemsProcessed(state.iterations() * kPatterns);
}
BENCHMARK(BM_CompilePlainPatternFile)->Unit(benchmark::kMillisecond);

void BM_CompileScrambledPatternFile(benchmark::State &state) {
  Fixture &f = fixture();
  VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(silent));
  f.write("plain.pat", patternFile());
  if (vorn::scramblePatternFile("plain.pat", "Addr.pat") != 0)
    state.SkipWithError("scramble failed");
  for (auto _ : state) f.compileOnce(state);
  state.SetItemsProcessed(state.iterations() * kPatterns);
}
BENCHMARK(BM_CompileScrambledPatternFile)->Unit(benchmark::kMillisecond);

}  // namespace
