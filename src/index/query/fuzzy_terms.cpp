// The similarity score and the expansion of fuzzy key terms: every stored
// key in the term's bucket chain is scored against it, the best hundred are
// offered to the host's callback, and those it keeps are ORed to the term.
#include "index/query/fuzzy_terms.h"

#include <cstring>

#include "frame/text.h"
#include "index/bucket.h"
#include "index/tree_directory.h"

namespace vorn {
namespace {

constexpr int kMaxCandidates = 100;
constexpr float kKeepsTermAbove = 899.0f;
constexpr int kLongestScored = 80;

// The texts of the candidates of the latest expansion, one slot each.
char candidateTexts[kMaxCandidates][kMaxTermLength + 1];

int scoredLength(const char *text) {
  int length = 0;
  while (length < kLongestScored && text[length] != '\0') ++length;
  return length;
}

int upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c); }

// The candidates of one expansion, best first.
struct Candidates {
  int count;
  char *keys[kMaxCandidates];
  float scores[kMaxCandidates];

  // A new score goes before the first strictly lower one; a full list
  // drops its last candidate, or the new one when it is not better.
  void offer(const char *key, float score) {
    if (count == kMaxCandidates && score <= scores[count - 1]) return;
    char *slot = count == kMaxCandidates ? keys[--count] : candidateTexts[count];
    int at = 0;
    while (at < count && scores[at] >= score) ++at;
    std::memmove(keys + at + 1, keys + at, sizeof keys[0] * (count - at));
    std::memmove(scores + at + 1, scores + at, sizeof scores[0] * (count - at));
    copyText(slot, kMaxTermLength + 1, key);
    keys[at] = slot;
    scores[at] = score;
    ++count;
  }
};

// A key split at its first backslash into its key part and payload.
struct SplitKey {
  char part[kMaxKeyLength + 1];
  const char *payload;

  explicit SplitKey(const char *key) {
    const char *backslash = std::strchr(key, '\\');
    size_t length = backslash == nullptr ? std::strlen(key) : static_cast<size_t>(backslash - key);
    std::memcpy(part, key, length);
    part[length] = '\0';
    payload = backslash == nullptr ? "" : backslash + 1;
  }
};

// The score of a stored key against the term for the term's flag.
float scoreFor(char flag, const char *stored, const char *term, const SplitKey &termParts) {
  if (flag == '?') return similarityScore(stored, term);
  SplitKey storedParts(stored);
  if (flag == 'P') {
    if (termParts.payload[0] != '\0' && strCmpNoCase(termParts.payload, storedParts.payload) != 0) return 0;
    return similarityScore(storedParts.part, termParts.part);
  }
  if (termParts.part[0] != '\0' && strCmpNoCase(termParts.part, storedParts.part) != 0) return 0;
  return similarityScore(storedParts.payload, termParts.payload);
}

bool appendAlternative(SegmentStack *stack, Index *index, const char *key) {
  return appendKey(stack, index, key, ' ') && appendOperator(stack, '/');
}

// The term's own item and the candidates that join it.
bool useCandidates(SegmentStack *stack, size_t termItem, Candidates *candidates, bool replaceTerm) {
  ProgramItem &term = stack->program[termItem];
  Index *index = term.index;
  int count = candidates->count;
  float best = count > 0 ? candidates->scores[0] : 0;
  bool firstIsTerm = count > 0 && candidates->keys[0] != nullptr && strCmpNoCase(candidates->keys[0], term.key) == 0;
  int first = 0;
  if ((count > 0 && candidates->keys[0] == nullptr) || best <= kKeepsTermAbove || replaceTerm) {
    term.type = 'N';
  } else if (firstIsTerm) {
    first = 1;
  }
  for (int candidate = first; candidate < count; ++candidate)
    if (candidates->keys[candidate] != nullptr && !appendAlternative(stack, index, candidates->keys[candidate]))
      return false;
  return true;
}

}  // namespace

float similarityScore(const char *a, const char *b) {
  if (strCmpNoCase(a, b) == 0) return kBestScore;
  int lengthA = scoredLength(a);
  int lengthB = scoredLength(b);
  int longest = lengthA > lengthB ? lengthA : lengthB;
  int window = longest >= 16 ? 4 : longest >= 11 ? 3 : 2;
  bool matchedA[kLongestScored] = {};
  bool matchedB[kLongestScored] = {};
  int matches = 0;
  for (int i = 0; i < lengthA; ++i) {
    int from = i - window > 0 ? i - window : 0;
    int to = i + window < lengthB ? i + window : lengthB;
    for (int j = from; j < to; ++j) {
      if (!matchedB[j] && upper(b[j]) == upper(a[i])) {
        matchedA[i] = matchedB[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0;
  int differing = 0;
  for (int i = 0, j = 0; i < lengthA; ++i) {
    if (!matchedA[i]) continue;
    while (!matchedB[j]) ++j;
    if (upper(a[i]) != upper(b[j])) ++differing;
    ++j;
  }
  int transpositions = differing / 2;
  float m = static_cast<float>(matches);
  return 300 * m / lengthA + 300 * m / lengthB + 300 * (m - transpositions) / m;
}

bool expandFuzzyTerm(SegmentStack *stack, float threshold, VORN_FuzzyFn callback) {
  size_t termItem = static_cast<size_t>(stack->programCount - 1);
  ProgramItem term = stack->program[termItem];
  SplitKey termParts(term.key);
  if (term.flag == '\\' && termParts.payload[0] != '\0') return true;
  bool replaceTerm = term.flag == 'P' && termParts.payload[0] == '\0';
  Index *index = term.index;
  uint32_t bucketPage;
  if (!walk(index, keyHashOf(index, term.key), &bucketPage) || bucketPage == kNoPage) return true;
  Candidates candidates = {};
  EntryCursor cursor;
  cursor.start(index, bucketPage, kEntriesStart, "AskSpell");
  BucketEntry entry;
  while (cursor.next(&entry)) {
    if (std::strlen(entry.key) > static_cast<size_t>(kMaxTermLength)) continue;
    if (term.flag == '\\') {
      SplitKey stored(entry.key);
      if (strCmpNoCase(stored.part, termParts.part) == 0 && !appendAlternative(stack, index, entry.key)) return false;
      continue;
    }
    float score = scoreFor(term.flag, entry.key, term.key, termParts);
    if (score >= threshold) candidates.offer(entry.key, score);
  }
  if (term.flag == '\\') return true;
  if (callback != nullptr)
    callback(static_cast<int16_t>(candidates.count), candidates.keys, candidates.scores, term.key);
  return useCandidates(stack, termItem, &candidates, replaceTerm);
}

}  // namespace vorn
