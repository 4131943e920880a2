// Scoring candidate lists against one case under a rules file of ten
// definitions of mixed types: candidates scored per second for lists of
// 50 and 5,000 candidates, and the order by weight of a scored list.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "vorn/vorn.h"

namespace {

// Builds one case and a list of random candidate records, then times how fast the list is scored.
// Matcher writes the dictionary and rules to a temporary folder, loads them, fills the case fields
// and appends the candidates; the benchmarks reuse that state, so only matching and handling the
// result fall inside their loops. The positions in the rules, the widths in candidate() and the
// lengths of the case values must agree. Each result is ended in the iteration that made it.
constexpr const char *kDictionary =
    "FN c 10 s\nLN c 12 s\nBD n 8 z\nAG n 3 z\nHN n 6 z\nAR c 12 s\nX1 n 4 s\nY1 n 4 s\n";

// Candidate columns: first name 1-10, last name 11-22, birth date 23-30,
// age 31-33, house number 34-39, house range 40-51, three trees 52-63,
// coordinates 64-71.
constexpr const char *kRules =
    "VAR FIRST 1 10 S\nVAR INITIAL 1 1 S\nVAR LAST 11 12 S\nVAR LAST2 11 12 S\n"
    "VAR BIRTH 23 8 Z\nVAR AGE 31 3 Z\nVAR HOUSE 34 6 Z\nVAR HLOW 40 6 S\nVAR HHIGH 46 6 S\n"
    "ARRAY_ADJ TREES 52 4 3 S\nVAR XC 64 4 S\nVAR YC 68 4 S\n"
    "MATCH CHAR FN FIRST .9 .1\n"
    "MATCH PREFIX FN INITIAL .95 .2\n"
    "MATCH UNCERT LN LAST .9 .05 700\n"
    "MATCH CNT LN LAST2 .9 .1 2\n"
    "MATCH DATE8 BD BIRTH .95 .01 30\n"
    "MATCH NUM AG AGE .8 .1\n"
    "MATCH PRORAT HN HOUSE .8 .1 10\n"
    "MATCH INTERVAL_NO HN HLOW HHIGH .9 .1 ZERO_NUL\n"
    "MATCH ARRAY CHAR AR 3 TREES .9 .1\n"
    "MATCH DISTANCE X1 Y1 XC YC .9 .1 50\n";

// candidate() draws from this array and from kLast with % 8, so both need at least eight entries.
constexpr const char *kFirst[] = {"JOHN", "JON", "JOAN", "MARY", "MARIE", "PETER", "PIETER", "ANN"};
constexpr const char *kLast[] = {"SMITH", "SMYTH", "SCHMIDT", "JONES", "JONAS", "MILLER", "MULLER", "BROWN"};
// Every name is padded to four characters, the element width of TREES; three of them fill columns
// 52-63 exactly.
constexpr const char *kTrees[] = {"OAK ", "ELM ", "ASH ", "FIR ", "YEW "};

// Returns exactly width characters: substr cuts a long text and resize pads a short one, so "JOHN"
// at width 10 gets six blanks.
std::string column(const std::string &text, size_t width) {
  std::string value = text.substr(0, width);
  value.resize(width, ' ');
  return value;
}

// The printf width is only a minimum: 7 at width 4 becomes three blanks and a 7, but a value with
// more digits than width would push all later columns to the right.
std::string number(long value, size_t width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*ld", static_cast<int>(width), value);
  return text;
}

std::string candidate(std::mt19937 &random) {
  long house = 100 + random() % 40;
  std::string record = column(kFirst[random() % 8], 10) + column(kLast[random() % 8], 12);
  // The sum stays a real date: 19600101 + 1 * 10000 + 14 gives 19610115, and the day never passes
  // 28.
  record += number(19600101 + (random() % 3) * 10000 + random() % 28, 8) + number(30 + random() % 10, 3);
  // The low end is at most 9 below the house number and the high end at most 9 above it, so the
  // range always contains it.
  record += number(house, 6) + number(house - random() % 10, 6) + number(house + random() % 10, 6);
  for (int i = 0; i < 3; ++i) record += kTrees[random() % 5];
  record += number(random() % 200, 4) + number(random() % 200, 4);
  return record;
}

struct Matcher {
  VORN_MatchKeyContext *context = nullptr;
  VORN_MatchControl *control = nullptr;
  VORN_MatchRules *rules = nullptr;
  VORN_CandidateList *list = nullptr;
  std::filesystem::path folder;

  explicit Matcher(int candidates) {
    VORN_LibInit();
    // The process id keeps concurrent runs apart, but two Matchers alive in one process would
    // share this folder, and the first one destroyed would delete it.
    folder = std::filesystem::temp_directory_path() / ("vorn-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "person.dct") << kDictionary;
    std::ofstream(folder / "rules.txt") << kRules;
    VORN_mkInit(&context);
    VORN_mkDictLoad(context, "PERSON", "PERSON", (folder / "person.dct").c_str());
    VORN_mtInit(&control, context);
    if (VORN_mtLoad(control, (folder / "rules.txt").c_str(), "PERSON", nullptr, &rules) != 0) {
      std::fprintf(stderr, "rules did not load\n");
    }
    setCase();
    std::mt19937 random(11);
    // The first record is made before the list because the list needs the record length; every
    // candidate has the same 71 characters.
    std::string first = candidate(random);
    VORN_mtNewList(control, static_cast<int16_t>(first.size()), &list);
    VORN_mtNewCand(control, list, first.c_str());
    for (int n = 1; n < candidates; ++n) VORN_mtNewCand(control, list, candidate(random).c_str());
  }
  // Releases in reverse order of creation: the rules, then the control, then the context the
  // control was made with.
  ~Matcher() {
    VORN_mtFreeRules(&rules);
    VORN_mtClose(control);
    VORN_mkClose(context);
    std::filesystem::remove_all(folder);
  }
  // Taking value by copy gives data() a writable buffer that lasts through the call.
  void set(const char *field, std::string value) { VORN_mkSet(context, "PERSON", field, value.data()); }
  void setCase() {
    set("FN", "JOHN");
    set("LN", "SMITH");
    set("BD", "19610315");
    set("AG", "35");
    set("HN", "120");
    set("AR", "OAK ELM ASH ");
    set("X1", "100");
    set("Y1", "100");
  }
};

void BM_ScoreCandidates(benchmark::State &state) {
  Matcher matcher(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    VORN_MatchResult *result = nullptr;
    if (VORN_mtMatch(matcher.control, matcher.rules, matcher.list, &result) != 0) state.SkipWithError("match failed");
    VORN_mtEndMatch(matcher.control, &result);
  }
  // Counts candidates, not matches: 10 iterations over 5,000 candidates are 50,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScoreAndOrderByWeight(benchmark::State &state) {
  Matcher matcher(static_cast<int>(state.range(0)));
  char record[256];
  int16_t weight = 0;
  for (auto _ : state) {
    VORN_MatchResult *result = nullptr;
    VORN_mtMatch(matcher.control, matcher.rules, matcher.list, &result);
    for (int16_t place = 2; place <= 10; ++place) {
      // The place is passed negated, -2 to -10, to fetch by weight; the fetches are timed together
      // with the match.
      VORN_mtGetCand(matcher.control, result, static_cast<int16_t>(-place), record, &weight, nullptr, nullptr);
    }
    benchmark::DoNotOptimize(weight);
    VORN_mtEndMatch(matcher.control, &result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ScoreCandidates)->Arg(50)->Arg(5000);
BENCHMARK(BM_ScoreAndOrderByWeight)->Arg(50)->Arg(5000);

}  // namespace
