// The example standardizers of examples/standardize at work, driven through
// the C interface as `vorn standardize` drives them (output file included):
// lines per second over 100,000 generated address lines and as many name
// lines, and the time the examples take to compile.  Runs in a copy of the
// example folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "vorn/frame.h"
#include "vorn/matchkey.h"
#include "vorn/standardizer.h"

namespace {

constexpr int kRecords = 100000;

// Pieces of generated addresses: as people write them, in full, abbreviated
// and in mixed case.
const std::vector<std::string> kDirections = {"N", "S", "E", "W", "NE", "SW", "North", "South", "East", "West"};
const std::vector<std::string> kNames = {
    "MAIN", "Oak", "MAPLE", "Cedar", "ELM", "Washington", "LAKE", "Hill", "PARK", "Pine",
    "Lincoln", "JEFFERSON", "Madison", "FRANKLIN", "Sunset", "RIVERSIDE", "Highland", "MILL CREEK",
    "Martin Luther King Jr", "SPRING GARDEN", "Forest Hill", "ST CHARLES", "Mt Vernon", "Old Mill"};
const std::vector<std::string> kTypes = {"ST", "Street", "AVE", "Avenue", "RD", "Road", "BLVD", "Boulevard",
                                         "DR", "Drive", "LN", "Lane", "CT", "Court", "PL", "Place",
                                         "TER", "WAY", "PKWY", "CIR"};
const std::vector<std::string> kOrdinals = {"1ST", "2ND", "3RD", "5TH", "42ND", "125TH", "First", "Third", "Tenth"};
const std::vector<std::string> kUnits = {"APT 4B", "Apt. 12", "STE 200", "Suite 310", "UNIT C", "#5", "# 17",
                                         "FL 3", "2nd Floor", "BLDG 7", "REAR", "RM 101"};

class AddressGenerator {
 public:
  // One draw picks the form: 0 to 5 gives a PO box, 6 to 9 a rural route, 10 and 11 a highway, and
  // the remaining 88 in 100 a street address, whose optional parts have draws of their own.
  std::string next() {
    int kind = percent();
    if (kind < 6) return poBox();
    if (kind < 10) return "RR " + number(9) + " BOX " + number(999);
    if (kind < 12) return number(9999) + " HWY " + number(299);
    std::string line = houseNumber();
    if (percent() < 30) line += " " + pick(kDirections);
    // Here kind is at least 12, so 12 to 21 take an ordinal street, ten in a hundred of all lines,
    // and 22 to 99 a named one.
    line += " " + (kind < 22 ? pick(kOrdinals) : pick(kNames));
    line += " " + pick(kTypes);
    if (percent() < 10) line += " " + pick(kDirections);
    if (percent() < 25) line += " " + pick(kUnits);
    return line;
  }

 private:
  int percent() { return static_cast<int>(random_() % 100); }
  // Gives 1 to most, both included, so number(9) never yields 0; most must be positive, as it is
  // the divisor.
  std::string number(int most) { return std::to_string(1 + random_() % most); }
  // Returns a reference into the list, which therefore must not be empty and must outlive the use
  // of the result.
  const std::string &pick(const std::vector<std::string> &pieces) { return pieces[random_() % pieces.size()]; }

  // Draws anew, independently of the kind in next(): 5 in 100 each get a half number, a range such
  // as 12-340 or a trailing A, and the other 85 a plain number.
  std::string houseNumber() {
    int kind = percent();
    if (kind < 5) return number(999) + " 1/2";
    if (kind < 10) return number(999) + "-" + number(999);
    if (kind < 15) return number(999) + "A";
    return number(19999);
  }

  std::string poBox() {
    static const std::vector<std::string> forms = {"PO BOX ", "P.O. Box ", "P O BOX ", "POB "};
    return pick(forms) + number(9999);
  }

  // The fixed seed repeats the same addresses from run to run. Any draw added or removed shifts
  // all the lines after it, so figures from before and after such a change rest on different
  // input.
  std::mt19937 random_{20240601};
};

const std::vector<std::string> kTitles = {"MR", "Mrs.", "MS", "Dr", "REV"};
const std::vector<std::string> kFirstNames = {"JOHN", "Mary", "JAMES", "Patricia", "ROBERT", "Jennifer", "MICHAEL",
                                              "Linda", "WILLIAM", "Elizabeth", "DAVID", "Barbara", "Jose", "MARIA",
                                              "Wei", "ANNA MARIE", "Kimberly", "CHARLES", "Sarah", "THOMAS"};
const std::vector<std::string> kMiddles = {"A", "B.", "J", "Lee", "MARIE", "R", "Ann", "JAMES"};
const std::vector<std::string> kLastNames = {"SMITH", "Johnson", "WILLIAMS", "Brown", "JONES", "Garcia", "MILLER",
                                             "Davis", "RODRIGUEZ", "Martinez", "HERNANDEZ", "Lopez", "O'BRIEN",
                                             "Van Buren", "DE LA CRUZ", "Nguyen", "SMITH-JONES", "McDonald"};
const std::vector<std::string> kSuffixes = {"JR", "Sr.", "III", "II", "PHD", "MD"};

// Personal names as people write them: FIRST [MIDDLE] LAST or LAST, FIRST,
// with titles and suffixes now and then.
class NameGenerator {
 public:
  // The suffix stays with the last name in both forms: "SMITH JR, JOHN A" or "JOHN A SMITH JR". A
  // title is drawn only when the comma form was not chosen, so about 12 lines in 100 have one (15%
  // of 80%).
  std::string next() {
    std::string first = pick(kFirstNames), last = pick(kLastNames);
    // The optional parts bring their own blank, so an absent one leaves no double space.
    std::string middle = percent() < 40 ? " " + pick(kMiddles) : "";
    std::string suffix = percent() < 10 ? " " + pick(kSuffixes) : "";
    if (percent() < 20) return last + suffix + ", " + first + middle;
    std::string title = percent() < 15 ? pick(kTitles) + " " : "";
    return title + first + middle + " " + last + suffix;
  }

 private:
  int percent() { return static_cast<int>(random_() % 100); }
  const std::string &pick(const std::vector<std::string> &pieces) { return pieces[random_() % pieces.size()]; }

  std::mt19937 random_{20240602};
};

// Generator needs a default constructor and next(). A new one starts from its seed here, and the
// file is closed on return, before the library opens it.
template <class Generator>
void writeLines(const std::filesystem::path &file) {
  std::ofstream input(file);
  Generator generator;
  for (int n = 0; n < kRecords; ++n) input << generator.next() << '\n';
}

// The stream arrives untyped and is taken to be a FILE *, so the library must be handed one
// wherever it writes through this callback.
void writeToStream(void *stream, const char *text) { std::fputs(text, static_cast<FILE *>(stream)); }
void quiet(const char *) {}

// A copy of the example folder, with 100,000 generated lines as the input
// of usaddr.stn and of usname.stn, made the current directory for as long
// as the program runs.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    // Copying comes before generating: copy() without options throws if the target exists, while
    // the streams in writeLines() simply replace a file of the same name.
    for (const auto &entry : std::filesystem::directory_iterator(VORN_SOURCE_DIR "/examples/standardize"))
      std::filesystem::copy(entry.path(), path_ / entry.path().filename());
    writeLines<AddressGenerator>(path_ / "addresses.txt");
    writeLines<NameGenerator>(path_ / "names.txt");
    // From here on the specifications can be named without a folder, as the benchmarks do.
    std::filesystem::current_path(path_);
    VORN_LibInit();
    VORN_cbSet(VORN_CB_FPRINTF, reinterpret_cast<VORN_Callback>(writeToStream));
    VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(quiet));
  }
  ~BenchFolder() {
    std::error_code ignored;
    // Leaves the folder before deleting it, since some systems refuse to remove the current
    // directory. The error_code forms keep the destructor from throwing.
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_;
};

// The static is built on the first call and destroyed at program exit; later calls do nothing, so
// each benchmark can call this without regard to order.
void enterBenchFolder() { static BenchFolder folder; }

// One compiled standardizer with its match-key context.
struct Compiled {
  // The context has to exist before the compile, which takes it as an argument.
  explicit Compiled(const char *specFile) {
    VORN_mkInit(&context);
    int16_t keyLength = 0;
    if (VORN_asStanComp(specFile, &stan, context, &keyLength) != 0) std::abort();
    VORN_asSetNewFormats(stan);
  }
  // Closes in reverse order, the standardizer before the context it was compiled with. A copy of
  // this object would close both twice, so it is built in place and not copied.
  ~Compiled() {
    VORN_asCloseStan(stan);
    VORN_mkClose(context);
  }
  VORN_MatchKeyContext *context = nullptr;
  VORN_StanHandle *stan = nullptr;
};

// One iteration is a full pass over the input file with a freshly compiled standardizer. Compiling
// and closing happen while the clock is paused, so the time is that of the record loop alone.
void BM_Standardize(benchmark::State &state, const char *specFile) {
  enterBenchFolder();
  std::vector<char> record(VORN_AS_RECORD_SIZE), keys(VORN_AS_KEYS_SIZE), aux(VORN_AS_AUX_SIZE),
      raw(VORN_AS_RAW_SIZE);
  long records = 0;
  // An optional lets the object be built and destroyed at chosen points inside the paused
  // stretches, not at the end of a scope.
  std::optional<Compiled> compiled;
  for (auto _ : state) {
    state.PauseTiming();
    compiled.emplace(specFile);
    state.ResumeTiming();
    // Set again for each pass, as it goes to the library by address and belongs to the new handle.
    int16_t firstCall = 1;
    for (;;) {
      // The whole record is cleared so nothing of the previous line remains; for keys and aux a
      // zero first byte is enough to make them empty strings.
      std::fill(record.begin(), record.end(), 0);
      keys[0] = aux[0] = 0;
      int32_t code = VORN_asProcStan(compiled->stan, record.data(), keys.data(), aux.data(), &firstCall, raw.data());
      // Code 11 ends the pass and is not counted as a record.
      if (code == 11) break;
      if (code != 0) state.SkipWithError("a record failed");
      ++records;
    }
    state.PauseTiming();
    compiled.reset();
    state.ResumeTiming();
  }
  // records adds up over all iterations, so two passes of 100,000 lines count as 200,000.
  state.SetItemsProcessed(records);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
// The pass reads and writes files, so the rate is taken from wall-clock time, which includes
// waiting that CPU time would miss.
BENCHMARK_CAPTURE(BM_Standardize, addresses, "usaddr.stn")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Standardize, names, "usname.stn")->Unit(benchmark::kMillisecond)->UseRealTime();

// Unlike in BM_Standardize the clock keeps running throughout, so creating the context and closing
// both handles at the end of the loop body count too.
void BM_CompileExample(benchmark::State &state, const char *specFile) {
  enterBenchFolder();
  for (auto _ : state) {
    Compiled compiled(specFile);
    benchmark::DoNotOptimize(compiled.stan);
  }
}
BENCHMARK_CAPTURE(BM_CompileExample, usaddr, "usaddr.stn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileExample, usname, "usname.stn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileExample, person, "person.stn")->Unit(benchmark::kMillisecond);

}  // namespace
