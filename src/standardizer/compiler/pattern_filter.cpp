// The building of a process's pattern filter from the class summaries of
// its patterns and the start and fail target of each in its program, and
// the startable patterns of a record's class summary.
#include "standardizer/compiler/pattern_filter.h"

#include "frame/memory.h"
#include "standardizer/compiler/value_test.h"
#include "standardizer/compiler/program.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// The sets lie back to back, each filter.words long: with 130 patterns a set takes 3 words, so set
// 64 begins at word 192.
uint64_t *setOf(const PatternFilter &filter, int number) {
  return filter.sets + static_cast<size_t>(number) * static_cast<size_t>(filter.words);
}

// Pattern 70, for example, is bit 6 of word 1.
void addPattern(const PatternFilter &filter, int set, int pattern) {
  setOf(filter, set)[pattern >> 6] |= uint64_t{1} << (pattern & 63);
}

// Clearing the lowest set bit on each round visits one class bit at a time: bits 0x48 put the
// pattern into firstSet + 3 and firstSet + 6.
void addToClassSets(PatternFilter &filter, int pattern, uint32_t bits, int firstSet) {
  for (; bits != 0; bits &= bits - 1) addPattern(filter, firstSet + __builtin_ctz(bits), pattern);
}

// The slot of the leading class c, given one when it has none yet; 0 when
// all are given.
int leadingSlotFor(PatternFilter &filter, char c, int *slots) {
  // A reference, so that a new slot is stored in the filter's table and found again for the next
  // pattern with the same class.
  uint8_t &slot = filter.leadingSlot[static_cast<unsigned char>(c)];
  // Slots count from 1 because 0 means "no slot". The limit of 255 is what a byte holds, and also
  // the number of distinct characters left once kNoClass is skipped.
  if (slot == 0 && *slots < 255) slot = static_cast<uint8_t>(++*slots);
  return slot;
}

bool isClassAToF(char c) { return c >= 'A' && c <= 'F'; }

// A true result makes needsOf add no class 'A' to 'F', so the pattern is still started for records
// without them. A value test counts only when it has a value file.
bool mayStopWhenStarted(const Pattern *pattern) {
  if (pattern->multiRetypeCount != 0) return true;
  for (int k = 0; k < kMaxOperands; ++k) {
    const ValueTest *test = pattern->pValue[k];
    if ((test != nullptr && test->valueFile != nullptr) || pattern->pCondition[k] != nullptr ||
        pattern->matchKeyField[k][0] != '\0') {
      return true;
    }
  }
  return false;
}

// The pattern's summary with the classes 'A' to 'F' that it tests.
ClassSummary needsOf(const Pattern *pattern, const ClassSummary &summary) {
  // summarizeClasses leaves out the bits below bit 6, so the classes added here are not counted
  // twice.
  ClassSummary needs = summary;
  if (pattern == nullptr || mayStopWhenStarted(pattern)) return needs;
  for (int k = 0; k < kMaxOperands; ++k) {
    char c = pattern->operandClass[k];
    if (pattern->negated[k] || !isClassAToF(c)) continue;
    uint32_t bit = classBit(c);
    // The first use of a class goes to words[0], a further one to words[1]: two operands of class
    // 'A' set its bit in both.
    needs.words[(needs.words[0] & bit) != 0 ? 1 : 0] |= bit;
  }
  return needs;
}

// Sizes the leading sets, so it must count just the classes that later receive a slot: each one
// once, kNoClass left out.
int distinctLeadingClasses(const ClassSummary *needed, int count) {
  bool seen[256] = {};
  int distinct = 0;
  for (int n = 0; n < count; ++n) {
    unsigned char c = static_cast<unsigned char>(needed[n].leadingClass);
    if (c == kNoClass || seen[c]) continue;
    seen[c] = true;
    ++distinct;
  }
  return distinct;
}

// Records where each pattern starts, and the stops: the patterns whose
// start fails on to anything but the next pattern's start.
void findStartsAndStops(PatternFilter &filter, const CompiledPrograms &programs, int p) {
  // Patterns are numbered by the order of their start instructions. The fail target of a start
  // then tells whether a failed pattern n goes straight on to pattern n + 1.
  const int16_t *instructions = programs.instructionArray[p];
  int32_t length = programs.instructionCount[p];
  int pattern = 0;
  for (int32_t pc = 0; pc < length && pattern < filter.patternCount; ++pc) {
    int16_t i = instructions[pc];
    if (i == kInsFirstPattern || i == kInsNextPattern) filter.start[pattern++] = pc;
  }
  for (int n = 0; n < filter.patternCount; ++n) {
    // A pattern without a start instruction gets -1 and so becomes a stop. So does the last one,
    // which gives the scan of nextStartable an end.
    int32_t next = n < pattern ? programs.failTargetArray[p][filter.start[n]] : -1;
    bool chained = n + 1 < pattern && next == filter.start[n + 1];
    if (!chained) addPattern(filter, kStopSet, n);
  }
}

// 256 places for up to four words a set, fewer for more, 16 at least.
int keptPlaceBits(int words) {
  // Four words keep 8 bits (4 << 8 is 1024), five words drop to 7 (5 << 7 is 640), and very large
  // sets stay at 4.
  int bits = 8;
  while (bits > 4 && (words << bits) > 1024) --bits;
  return bits;
}

}  // namespace

bool buildPatternFilter(StanHandle *stan, int p) {
  const ClassSummary *summaries = stan->patternClassFlags[p];
  int count = stan->patternCount[p];
  int words = (count + 63) / 64;
  // Without class summaries the process gets no filter, which is no error.
  if (summaries == nullptr) return true;
  PatternFilter *filter = allocZeroed<PatternFilter>();
  if (filter == nullptr) return false;
  // Hung into the programs before its arrays are allocated, so after a failure the partly built
  // filter is still reached from there.
  stan->programs->patternFilter[p] = filter;
  filter->patternCount = count;
  filter->words = words;
  filter->needs = allocZeroed<ClassSummary>(static_cast<size_t>(count));
  filter->actionOperands = allocZeroed<uint16_t>(static_cast<size_t>(count));
  if (filter->needs == nullptr || filter->actionOperands == nullptr) return false;
  for (int n = 0; n < count; ++n) filter->needs[n] = needsOf(stan->patterns[p][n], summaries[n]);
  const ClassSummary *needed = filter->needs;
  int leading = distinctLeadingClasses(needed, count);
  filter->start = allocZeroed<int32_t>(static_cast<size_t>(count));
  // The highest set number is kLeadingBySets + leading, hence the + 1: two leading classes need
  // sets 0 to 67.
  filter->sets = allocZeroed<uint64_t>(static_cast<size_t>(kLeadingBySets + leading + 1) * static_cast<size_t>(words));
  filter->keptBits = keptPlaceBits(words);
  size_t places = size_t{1} << filter->keptBits;
  filter->keptSummaries = allocZeroed<KeptSummary>(places);
  filter->keptSets = allocZeroed<uint64_t>(places * static_cast<size_t>(words));
  if (filter->start == nullptr || filter->sets == nullptr || filter->keptSummaries == nullptr ||
      filter->keptSets == nullptr) {
    return false;
  }
  int slots = 0;
  for (int n = 0; n < count; ++n) {
    // These unions let findStartable look only at missing classes that some pattern needs.
    filter->neededOnce |= needed[n].words[0];
    filter->neededTwice |= needed[n].words[1];
    addToClassSets(*filter, n, needed[n].words[0], kNeedOnceSets);
    addToClassSets(*filter, n, needed[n].words[1], kNeedTwiceSets);
    if (needed[n].leadingClass == kNoClass) continue;
    addPattern(*filter, kLeadingSet, n);
    addPattern(*filter, kLeadingBySets + leadingSlotFor(*filter, needed[n].leadingClass, &slots), n);
  }
  // Has to follow the allocation of start and sets, both of which it fills.
  findStartsAndStops(*filter, *stan->programs, p);
  return true;
}

// Clears the caller's pointer through the reference, so a second call returns at once.
void releasePatternFilter(PatternFilter *&filter) {
  if (filter == nullptr) return;
  cbFree(filter->needs);
  cbFree(filter->actionOperands);
  cbFree(filter->start);
  cbFree(filter->sets);
  cbFree(filter->keptSummaries);
  cbFree(filter->keptSets);
  cbFree(filter);
  filter = nullptr;
}

namespace {

// Collects in startable the patterns that cannot match, and inverts the result at the end.
void findStartable(const PatternFilter &filter, const ClassSummary &summary, uint64_t *startable) {
  int words = filter.words;
  const uint64_t *leadingRequired = setOf(filter, kLeadingSet);
  int slot = filter.leadingSlot[static_cast<unsigned char>(summary.leadingClass)];
  // Slot 0 means that no pattern needs the record's leading class, so every pattern that needs a
  // leading class is ruled out.
  const uint64_t *leadingGiven = slot != 0 ? setOf(filter, kLeadingBySets + slot) : nullptr;
  for (int w = 0; w < words; ++w) {
    startable[w] = leadingRequired[w] & ~(leadingGiven != nullptr ? leadingGiven[w] : 0);
  }
  for (uint32_t missing = filter.neededOnce & ~summary.words[0]; missing != 0; missing &= missing - 1) {
    const uint64_t *set = setOf(filter, kNeedOnceSets + __builtin_ctz(missing));
    for (int w = 0; w < words; ++w) startable[w] |= set[w];
  }
  for (uint32_t missing = filter.neededTwice & ~summary.words[1]; missing != 0; missing &= missing - 1) {
    const uint64_t *set = setOf(filter, kNeedTwiceSets + __builtin_ctz(missing));
    for (int w = 0; w < words; ++w) startable[w] |= set[w];
  }
  const uint64_t *stops = setOf(filter, kStopSet);
  // Stops are added even when they cannot match, since the scan relies on them. The inversion also
  // sets the bits past the last pattern, but a scan meets the last pattern's stop before them.
  for (int w = 0; w < words; ++w) startable[w] = ~startable[w] | stops[w];
}

}  // namespace

// Overwrites whatever summary held the place, and with it the set that an earlier call returned
// for that place.
const uint64_t *keepStartable(PatternFilter &filter, uint32_t place, const ClassSummary &summary) {
  uint64_t *startable = filter.keptSets + static_cast<size_t>(place) * static_cast<size_t>(filter.words);
  findStartable(filter, summary, startable);
  filter.keptSummaries[place] = {summary, true};
  return startable;
}

}  // namespace vorn
