// The patterns of a process grouped by the classes they need, so that the
// pattern engine tells from a record's class summary, once for all of its
// patterns, which of them are worth starting.  A pattern needs the classes
// of its class summary and, beyond them, the classes 'A' to 'F' that its
// operands test (not negated).  Those are not needed where starting the
// pattern could do more than fail: a MultiRetype pattern, which matches
// without tokens, and a pattern whose tests may stop the program (a value
// file, a condition, a match-key field); and a record with kMaxTokens
// unknown words, which may stop it too, is taken to hold them all.
#ifndef VORN_STANDARDIZER_COMPILER_PATTERN_FILTER_H
#define VORN_STANDARDIZER_COMPILER_PATTERN_FILTER_H

#include <cstddef>
#include <cstdint>

#include "standardizer/compiler/pattern.h"

namespace vorn {

struct StanHandle;

constexpr uint32_t kClassesAToF = 0x3F;  // their class bits
constexpr uint16_t kActionOperandsKnown = 1 << 15;

// A set of patterns holds pattern n as bit n % 64 of word n / 64.  The
// numbers of the sets in PatternFilter::sets:
constexpr int kNeedOnceSets = 0;    // + class bit: the patterns that need the class
constexpr int kNeedTwiceSets = 32;  // + class bit: those that need it twice
constexpr int kStopSet = 64;        // patterns where a scan for the next one stops anyway
constexpr int kLeadingSet = 65;     // patterns that need a leading class
constexpr int kLeadingBySets = 65;  // + leading slot (from 1): those that need that leading class

// A class summary whose startable patterns are kept.
struct KeptSummary {
  ClassSummary summary;
  bool filled;
};

struct PatternFilter {
  int32_t patternCount;
  int32_t words;         // words in each set
  uint32_t neededOnce;   // the class bits that some pattern needs
  uint32_t neededTwice;  // and needs twice
  uint8_t leadingSlot[256];  // by class character: 0, or its leading slot
  ClassSummary *needs;       // what each pattern needs
  // By pattern, once it has matched: kActionOperandsKnown and bit k for
  // each operand that its actions name.
  uint16_t *actionOperands;
  int32_t *start;            // address of each pattern's start instruction
  uint64_t *sets;            // the sets, one after the other
  // The startable patterns of the summaries met last, in 1 << keptBits
  // places chosen by the summary: records of a process tend to repeat a
  // few summaries.
  int32_t keptBits;
  KeptSummary *keptSummaries;
  uint64_t *keptSets;  // words words per place
};

// A stop is a pattern that begins no chain of further patterns: the last
// of the main section or of a subroutine, and the last pattern there is.
//
// Builds the filter of process p from its patterns' class summaries and
// its program (fail targets included); false when memory runs out.
bool buildPatternFilter(StanHandle *stan, int p);
void releasePatternFilter(PatternFilter *&filter);

// Works out the startable patterns of summary into its kept place.
const uint64_t *keepStartable(PatternFilter &filter, uint32_t place, const ClassSummary &summary);

// The patterns that a record of the class summary can match, and the
// stops; valid until the next call.
inline const uint64_t *startablePatterns(PatternFilter &filter, const ClassSummary &summary) {
  uint32_t mixed = summary.words[0] * 0x9E3779B1u ^ summary.words[1] * 0x85EBCA77u ^
                   static_cast<unsigned char>(summary.leadingClass) * 0xC2B2AE3Du;
  uint32_t place = mixed >> (32 - filter.keptBits);
  const KeptSummary &kept = filter.keptSummaries[place];
  if (kept.filled && kept.summary.words[0] == summary.words[0] && kept.summary.words[1] == summary.words[1] &&
      kept.summary.leadingClass == summary.leadingClass) {
    return filter.keptSets + static_cast<size_t>(place) * static_cast<size_t>(filter.words);
  }
  return keepStartable(filter, place, summary);
}

// The first pattern from `from` on in startable; startable holds a stop at
// or after every pattern.
inline int nextStartable(const uint64_t *startable, int from) {
  int w = from >> 6;
  uint64_t bits = startable[w] & (~uint64_t{0} << (from & 63));
  while (bits == 0) bits = startable[++w];
  return (w << 6) + __builtin_ctzll(bits);
}

}  // namespace vorn

#endif
