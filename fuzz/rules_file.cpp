// Fuzzes matcher rules files: the input is loaded as rules over the link
// example's dictionary, its definitions are read back, and a case is
// matched against a few candidates that agree with it in part; the weights
// of a candidate's comparisons must add up to its total.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/memory_files.h"
#include "vorn/matcher.h"
#include "vorn/matchkey.h"

namespace {

VORN_MatchKeyContext *context;
VORN_MatchControl *control;
int16_t recordLength;
std::vector<std::string> candidates;

// The record of the link dictionary that holds the fields given.
std::string recordOf(const std::vector<std::pair<const char *, const char *>> &fields) {
  // The context holds one LINK record that is reused for each candidate; without the clear, fields
  // that are not listed would keep the previous candidate's values.
  VORN_mkClear(context, "LINK");
  for (const auto &[name, value] : fields) {
    std::string text = value;
    // The value is passed without a length, so it is padded with spaces to 64 characters.
    text.resize(64, ' ');
    VORN_mkSet(context, "LINK", name, text.data());
  }
  // The extra byte leaves room for a terminator; the resize below drops it again, so the candidate
  // has exactly recordLength bytes.
  std::string record(static_cast<size_t>(recordLength) + 1, '\0');
  VORN_mkCopy(context, "LINK", record.data());
  record.resize(static_cast<size_t>(recordLength));
  return record;
}

// Reads every definition back as a host that explains scores would.
void describe(VORN_MatchRules *rules, int16_t count) {
  // The output variables are shared by several calls. VORN_mtGetDefParams overwrites keys and
  // VORN_mtGetDefWeights overwrites first, length and reverse, so both must come after the loops
  // that depend on the key and variable counts.
  char name[VORN_MT_NAME_SIZE], mode[VORN_MT_NAME_SIZE], key[VORN_MT_KEY_SIZE];
  int16_t reverse, keys, variables, first, length;
  float m, u, param1, param2;
  for (int16_t d = 0; d < count; ++d) {
    // The number lies below the count that the rules reported themselves, so a refusal is a broken
    // promise of the library and stops the run.
    if (VORN_mtGetDef(rules, d, name, mode, &reverse, &keys, &variables) != 0) std::abort();
    for (int16_t k = 0; k < keys; ++k) {
      if (VORN_mtGetDefKey(rules, d, k, key, &first, &length) != 0) std::abort();
    }
    for (int16_t v = 0; v < variables; ++v) {
      if (VORN_mtGetDefVar(rules, d, v, name, &first, &length) != 0) std::abort();
    }
    VORN_mtGetDefParams(rules, d, &m, &u, &keys, &param1, &param2);
    VORN_mtGetDefWeights(rules, d, &first, &length, &reverse);
  }
}

// The weights of the definitions add up to the candidate's total.
void checkComparisons(VORN_MatchResult *result, int16_t index, int16_t count, int16_t total) {
  int32_t sum = 0;
  for (int16_t d = 0; d < count; ++d) {
    int16_t outcome = 0, weight = 0;
    if (VORN_mtGetCompare(control, result, index, d, &outcome, &weight) != 0) std::abort();
    if (outcome < VORN_MT_OUTCOME_AGREEMENT || outcome > VORN_MT_OUTCOME_MISSING) std::abort();
    sum += weight;
  }
  // The total is an int16_t, so the wider sum is clamped to that range before the comparison: two
  // weights of 20000 add up to 40000 and must show as 32767.
  sum = sum > INT16_MAX ? INT16_MAX : sum < INT16_MIN ? INT16_MIN : sum;
  if (sum != total) std::abort();
}

// Expects rules that loaded without error. The result is ended before the candidate list it was
// made from is freed, and the list is freed even when the match fails.
void match(VORN_MatchRules *rules) {
  float cutoff;
  VORN_mtGetCutoff(rules, &cutoff);
  int16_t count = 0;
  VORN_mtGetNumDefs(rules, &count);
  describe(rules, count);
  VORN_CandidateList *list = nullptr;
  if (VORN_mtNewList(control, recordLength, &list) != 0) return;
  for (const std::string &candidate : candidates) VORN_mtNewCand(control, list, candidate.c_str());
  // The first candidate is also the case, so one comparison is of a record with itself.
  // VORN_mtMatch takes no case argument; the case is the record set in the context that control
  // was created with.
  VORN_mkCopyFromString(context, "LINK", candidates[0].c_str());
  VORN_MatchResult *result = nullptr;
  if (VORN_mtMatch(control, rules, list, &result) == 0) {
    std::string record(static_cast<size_t>(recordLength) + 1, '\0');
    int16_t weight;
    char side;
    float position;
    // With four candidates k runs from 0 to 5, which goes past both ends of the valid numbers or
    // twice past one; a number that yields no candidate is skipped.
    for (int16_t k = 0; k <= static_cast<int16_t>(candidates.size()) + 1; ++k) {
      if (VORN_mtGetCand(control, result, k, record.data(), &weight, &side, &position) == 0) {
        checkComparisons(result, k, count, weight);
      }
    }
    VORN_mtEndMatch(control, &result);
  }
  VORN_mtFreeCands(control, &list);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzfiles::start();
  fuzzfiles::addFolder("examples/link");
  // The order matters: the record length exists only once the dictionary is loaded, and recordOf
  // below needs both.
  if (VORN_mkInit(&context) != 0 || VORN_mkDictLoad(context, "LINK", "LINK", "link.dct") != 0 ||
      VORN_mkGetLen(context, "LINK", &recordLength) != 0 || VORN_mtInit(&control, context) != 0) {
    std::abort();
  }
  // The candidates range from a full record over a near copy with misspelled names and two swapped
  // date digits to a different person and a blank record.
  candidates = {
      recordOf({{"FN", "CHARLOTTE"}, {"FS", "CHARLOTTE"}, {"MN", "A"}, {"LN", "SMITH"}, {"HN", "123"},
                {"SN", "MAIN"}, {"UV", "4B"}, {"BD", "19600623"}, {"ZP", "52711"}, {"LS", "S530"}}),
      recordOf({{"FN", "CHARLOTTTE"}, {"FS", "CHARLOTTE"}, {"MN", "ANN"}, {"LN", "SMYTH"}, {"HN", "123"},
                {"SN", "MAIN"}, {"BD", "19600632"}, {"ZP", "52711"}, {"LS", "S530"}}),
      recordOf({{"FN", "BILL"}, {"FS", "WILLIAM"}, {"LN", "JONES"}, {"HN", "9"}, {"SN", "5TH"},
                {"BD", "19360224"}, {"ZP", "12142"}}),
      recordOf({}),
  };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzfiles::putInput("fuzz.rules", data, size);
  VORN_MatchRules *rules = nullptr;
  // Sizes divisible by three, zero included, name a message file; the others pass null, so both
  // ways of loading are covered.
  int32_t loaded = VORN_mtLoad(control, "fuzz.rules", "LINK", size % 3 == 0 ? "fuzz.msg" : nullptr, &rules);
  if (fuzzfiles::verbose()) std::fprintf(stderr, "the rules load with %d\n", loaded);
  if (loaded == 0) match(rules);
  // The test is on the pointer and not on the load code, so rules handed out by a failed load are
  // freed too.
  if (rules != nullptr) VORN_mtFreeRules(&rules);
  fuzzfiles::endRun();
  return 0;
}
