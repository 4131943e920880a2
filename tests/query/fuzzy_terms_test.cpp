// Fuzzy key terms: the similarity score, the candidates of each kind of
// term, the threshold and the host's veto.
#include <gtest/gtest.h>

#include <string>

#include "index/query/fuzzy_terms.h"
#include "query_fixture.h"

namespace vorn::testing {
namespace {

// Checks the score on its own and then the programs that VORN_dbParse builds from fuzzy terms over
// a small index. The score is 900 times the Jaro mean, so SMYTH and SMITH, with four letters
// matching in order, give 900 * (4/5 + 4/5 + 1) / 3 = 780. Expected programs are in postfix order:
// candidates that pass the threshold are joined by /, best first, and N stands for an empty term.
TEST(SimilarityScore, ScaledJaroWithASmallWindow) {
  EXPECT_FLOAT_EQ(similarityScore("SMITH", "smith"), 900);
  // All six letters match and one pair is swapped: 900 * (1 + 1 + 5/6) / 3 = 850.
  EXPECT_FLOAT_EQ(similarityScore("MARTHA", "MARHTA"), 850) << "one transposition";
  EXPECT_FLOAT_EQ(similarityScore("SMYTH", "SMITH"), 780);
  EXPECT_FLOAT_EQ(similarityScore("SMITHE", "SMITH"), 850);
  EXPECT_FLOAT_EQ(similarityScore("ABC", "XYZ"), 0);
  EXPECT_FLOAT_EQ(similarityScore("", "A"), 0);
  // With 2 as the window for short texts, B at 0 and 3 apart do not match.
  EXPECT_FLOAT_EQ(similarityScore("BXXX", "YYYB"), 0);
  // From 16 characters the window is 4.
  EXPECT_GT(similarityScore("ABCDEFGHIJKLMNOP", "XXXAXXXXXXXXXXXX"), 0);
  EXPECT_FLOAT_EQ(similarityScore("ABCDEFGHIJ", "XXXAXXXXXX"), 0);
}

class FuzzyTerms : public IndexTest {
 protected:
  VORN_Index *openWith(std::initializer_list<const char *> keys) {
    VORN_Index *index = open("NAMES", 'S');
    EXPECT_NE(index, nullptr);
    uint32_t pointer = 1;
    for (const char *key : keys) EXPECT_EQ(VORN_dbInsert(index, key, pointer++, 0), 0) << key;
    return index;
  }

  std::string parsed(VORN_Index *index, const char *query, float threshold = 0, VORN_FuzzyFn callback = nullptr) {
    int16_t code = VORN_dbParse(index, query, threshold, callback);
    return code == 0 ? programText(index) : "error " + std::to_string(code);
  }
};

TEST_F(FuzzyTerms, WholeTermCandidatesBestFirst) {
  VORN_Index *index = openWith({"SMYTH", "SMITHE", "SMITH", "SNOW"});
  EXPECT_EQ(parsed(index, "SMITH?"), "SMITH SMITHE / SMYTH /") << "the term's own key stands for itself";
  EXPECT_EQ(parsed(index, "SMITH? & X"), "SMITH SMITHE / SMYTH / X &");
  // The candidates score 900, 850 and 780, so 800 drops SMYTH; SNOW, at 435, misses even the
  // default of 700.
  EXPECT_EQ(parsed(index, "SMITH?", 800), "SMITH SMITHE /");
  EXPECT_EQ(parsed(index, "SMIHT?"), "N SMITH / SMITHE / SMYTH /") << "no exact key: the term is empty";
  EXPECT_EQ(parsed(index, "SMITH?", 0.5f), parsed(index, "SMITH?", 700)) << "below 1 the threshold is 700";
  EXPECT_EQ(parsed(index, "JONES?"), "N") << "an empty bucket";
}

TEST_F(FuzzyTerms, KeyPartAndPayloadTerms) {
  VORN_Index *index = openWith({"SMITH\\JOHN", "SMITH\\MARY", "SMYTH\\JOHN", "smith\\joan"});
  EXPECT_EQ(parsed(index, "SMITH+"), "N SMITH\\JOHN / SMITH\\MARY / smith\\joan / SMYTH\\JOHN /")
      << "a key part term without payload is replaced by its candidates";
  EXPECT_EQ(parsed(index, "SMITH+\\JOHN"), "SMITH\\JOHN SMYTH\\JOHN /") << "the payload must match";
  // Only the payload may differ here: JON scores 825 against both JOHN and joan, while SMYTH\JOHN
  // fails on its key part.
  EXPECT_EQ(parsed(index, "SMITH\\JON+"), "N SMITH\\JOHN / smith\\joan /") << "the key part must match";
  EXPECT_EQ(parsed(index, "\\JOHN+"), "\\JOHN SMITH\\JOHN / SMYTH\\JOHN / smith\\joan /")
      << "the best candidate is used when it is not the term's own key";
  EXPECT_EQ(parsed(index, "SMITH\\"), "SMITH\\ SMITH\\JOHN / SMITH\\MARY / smith\\joan /")
      << "an empty payload ORs every key of the key part";
  EXPECT_EQ(parsed(index, "SMITH\\MARY"), "SMITH\\MARY") << "a payload names one key";
}

// The callback's parameters include none for host data, so the count and the term come back
// through these globals, and the test resets the count before parsing.
int callbackCalls;
std::string callbackTerm;
int32_t vetoSecond(int16_t count, char **keys, float *scores, const char *term) {
  ++callbackCalls;
  callbackTerm = term;
  EXPECT_GE(scores[0], scores[count - 1]);
  // A null entry removes the candidate; the guard keeps the write inside the list when there is
  // just one.
  if (count > 1) keys[1] = nullptr;
  return 0;
}
int32_t vetoFirst(int16_t, char **keys, float *, const char *) {
  keys[0] = nullptr;
  return 0;
}

TEST_F(FuzzyTerms, HostMayVetoCandidates) {
  VORN_Index *index = openWith({"SMYTH", "SMITHE", "SMITH"});
  callbackCalls = 0;
  EXPECT_EQ(parsed(index, "SMITH?", 0, vetoSecond), "SMITH SMYTH /");
  EXPECT_EQ(callbackCalls, 1);
  EXPECT_EQ(callbackTerm, "SMITH");
  // Without its own key the term begins with N, and the remaining candidates are ORed to it.
  EXPECT_EQ(parsed(index, "SMITH?", 0, vetoFirst), "N SMITHE / SMYTH /");
}

TEST_F(FuzzyTerms, LongStoredKeysAreNoCandidates) {
  // 6 + 76 gives 82 characters: the insert succeeds, but neither term below brings the key in as a
  // candidate.
  std::string longKey = "SMITH\\" + std::string(76, 'P');
  VORN_Index *index = openWith({"SMITH\\A", longKey.c_str()});
  EXPECT_EQ(parsed(index, "SMITH\\"), "SMITH\\ SMITH\\A /");
  EXPECT_EQ(parsed(index, "SMITH+"), "N SMITH\\A /");
}

}  // namespace
}  // namespace vorn::testing
