// The string comparator of the proximity lookup: 900 times the Jaro
// similarity, with partial credit in score mode O for characters that
// optical character recognition confuses.
#include <cstring>

#include "frame/text.h"
#include "tables/lookup.h"

namespace vorn {
namespace {

constexpr int kScoreTextMax = 255;
constexpr int kConfusionPlaces = 6;
constexpr float kPlaceWeights[kConfusionPlaces] = {0.857f, 0.714f, 0.571f, 0.428f, 0.286f, 0.143f};

// What a character found in the search text may stand for in the table
// text, most likely first.
const char *confusionsOf(char c) {
  switch (c) {
    case '*': return "xkwmZY";
    case '0': return "OQe7";
    case '1': return "litZjr";
    case '2': return "zkaR";
    case '3': return "JZBaG8";
    case '4': return "fQXA";
    case '5': return "fb3JS";
    case '6': return "bdmG5";
    case '7': return "ly1FWV";
    case '8': return "aBgs63";
    case '9': return "qgwp5";
    case 'A': return "zgXR4";
    case 'B': return "8asGR";
    case 'C': return "gtdeO";
    case 'D': return "bO09np";
    case 'E': return "fgZsr";
    case 'F': return "vkP";
    case 'G': return "Q6cs";
    case 'H': return "MWKN";
    case 'I': return "Zxfl1Y";
    case 'K': return "XyH";
    case 'L': return "bkhni1";
    case 'M': return "hNX";
    case 'N': return "WMuH4";
    case 'O': return "Q0aceD";
    case 'P': return "qf9";
    case 'R': return "kgxHA8";
    case 'S': return "53G8";
    case 'T': return "rf7Y1";
    case 'U': return "VWg0";
    case 'V': return "wyQM";
    case 'W': return "lhp";
    case 'Y': return "vw9";
    case 'a': return "J2";
    case 'c': return "e";
    case 'd': return "qc";
    case 'e': return "aBs";
    case 'g': return "q9";
    case 'h': return "b";
    case 'i': return "1g";
    case 'l': return "1i";
    case 'n': return "mOR";
    case 'o': return "c";
    case 'p': return "u";
    case 'r': return "wtFY";
    case 's': return "h";
    case 't': return "fdr";
    case 'y': return "VF";
    default: return "";
  }
}

bool sameIgnoringCase(char a, char b) {
  return toUpperChar(static_cast<unsigned char>(a)) == toUpperChar(static_cast<unsigned char>(b));
}

// Whether the search character b may stand for the table character a at
// place (from 0) of its confusion row.
bool confusedAt(char b, char a, int place) {
  const char *row = confusionsOf(b);
  return static_cast<int>(std::strlen(row)) > place && sameIgnoringCase(row[place], a);
}

// The two texts being compared and which of their positions are matched.
struct Comparison {
  const char *a;
  const char *b;
  int la;
  int lb;
  int window;  // the match distance
  bool matchedA[kScoreTextMax];
  bool matchedB[kScoreTextMax];
  float weightA[kScoreTextMax];
  float weightB[kScoreTextMax];
};

int windowStart(const Comparison &c, int i) { return i - c.window > 0 ? i - c.window : 0; }
int windowEnd(const Comparison &c, int i) { return i + c.window < c.lb ? i + c.window : c.lb; }

void pair(Comparison *c, int i, int j, float weight) {
  c->matchedA[i] = c->matchedB[j] = true;
  c->weightA[i] = c->weightB[j] = weight;
}

// Exact matches inside the window; returns their number.
int matchCharacters(Comparison *c) {
  int matches = 0;
  for (int i = 0; i < c->la; ++i) {
    for (int j = windowStart(*c, i); j < windowEnd(*c, i); ++j) {
      if (c->matchedB[j] || !sameIgnoringCase(c->a[i], c->b[j])) continue;
      pair(c, i, j, 1.0f);
      ++matches;
      break;
    }
  }
  return matches;
}

// Half the number of matched pairs, taken in order, whose characters differ.
float countTranspositions(const Comparison &c) {
  int differing = 0;
  int j = 0;
  for (int i = 0; i < c.la; ++i) {
    if (!c.matchedA[i]) continue;
    while (!c.matchedB[j]) ++j;
    if (!sameIgnoringCase(c.a[i], c.b[j])) ++differing;
    ++j;
  }
  return static_cast<float>(differing) / 2.0f;
}

// Pairs each unmatched table character with the first unmatched search
// character in its window that may stand for it, by place of likelihood.
void matchConfusions(Comparison *c) {
  for (int i = 0; i < c->la; ++i) {
    if (c->matchedA[i]) continue;
    bool found = false;
    for (int place = 0; place < kConfusionPlaces && !found; ++place) {
      for (int j = windowStart(*c, i); j < windowEnd(*c, i); ++j) {
        if (c->matchedB[j] || !confusedAt(c->b[j], c->a[i], place)) continue;
        pair(c, i, j, kPlaceWeights[place]);
        found = true;
        break;
      }
    }
  }
}

float sumOf(const float *weights, int count) {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += weights[i];
  return sum;
}

float scoreOf(Comparison *c, char scoreMode) {
  int matches = matchCharacters(c);
  float transpositions = countTranspositions(*c);
  float la = static_cast<float>(c->la);
  float lb = static_cast<float>(c->lb);
  if (scoreMode != 'O') {
    if (matches == 0) return 0.0f;
    float m = static_cast<float>(matches);
    return 300.0f * m / la + 300.0f * m / lb + 300.0f * (m - transpositions) / m;
  }
  matchConfusions(c);
  float s1 = sumOf(c->weightA, c->la);
  float s2 = sumOf(c->weightB, c->lb);
  float m = s1 < s2 ? s1 : s2;
  if (m < 1.0f) m = transpositions = 1.0f;
  return 300.0f * s1 / la + 300.0f * s2 / lb + 300.0f * (m - transpositions) / m;
}

int matchDistance(int longer) {
  if (longer <= 10) return 2;
  return longer <= 15 ? 3 : 4;
}

}  // namespace

float tblScore(const char *tableText, const char *searchText, char scoreMode, int compareType) {
  Comparison c;  // only the first la and lb entries of its arrays are used
  c.a = tableText;
  c.la = static_cast<int>(strnlen(tableText, kScoreTextMax));
  c.b = searchText;
  c.lb = static_cast<int>(strnlen(searchText, kScoreTextMax));
  if (compareType != kCompareWhole && c.lb > c.la) {
    if (compareType == kCompareSuffix) c.b += c.lb - c.la;
    c.lb = c.la;
  }
  if (c.la == c.lb && strNCmpNoCase(c.a, c.b, c.la) == 0) return 900.0f;
  if (c.la == 0 || c.lb == 0) return 0.0f;
  c.window = matchDistance(c.la > c.lb ? c.la : c.lb);
  std::memset(c.matchedA, 0, static_cast<size_t>(c.la) * sizeof c.matchedA[0]);
  std::memset(c.matchedB, 0, static_cast<size_t>(c.lb) * sizeof c.matchedB[0]);
  std::memset(c.weightA, 0, static_cast<size_t>(c.la) * sizeof c.weightA[0]);
  std::memset(c.weightB, 0, static_cast<size_t>(c.lb) * sizeof c.weightB[0]);
  return scoreOf(&c, scoreMode);
}

}  // namespace vorn
