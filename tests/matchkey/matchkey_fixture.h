// A match-key context and a temporary folder for the match-key tests.
#ifndef VORN_TESTS_MATCHKEY_MATCHKEY_FIXTURE_H
#define VORN_TESTS_MATCHKEY_MATCHKEY_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "support/temp_dir.h"
#include "vorn/matchkey.h"

namespace vorn::testing {

class MatchKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(VORN_mkInit(&context), 0); }
  void TearDown() override { VORN_mkClose(context); }

  // Writes content to a file and loads it as dictionary name.
  int32_t loadDict(const std::string &name, const std::string &content) {
    std::string path = dir.write(name + ".dct", content);
    return VORN_mkDictLoad(context, name.c_str(), name.c_str(), path.c_str());
  }
  std::string record(const char *dict) {
    int16_t length = 0;
    EXPECT_EQ(VORN_mkGetLen(context, dict, &length), 0);
    std::string text(static_cast<size_t>(length) + 1, '#');
    EXPECT_EQ(VORN_mkCopy(context, dict, text.data()), 0);
    return text.substr(0, static_cast<size_t>(length));
  }
  std::string field(const char *dict, const char *name) {
    char text[300];
    EXPECT_EQ(VORN_mkGet(context, dict, name, text), 0);
    return text;
  }
  // Sets value and returns what the field then holds; *after gets the
  // caller's text as the operation left it.
  std::string set(const char *dict, const char *name, const std::string &value,
                  std::string *after = nullptr) {
    char text[300];
    copyText(text, sizeof text, value.c_str());
    EXPECT_EQ(VORN_mkSet(context, dict, name, text), 0);
    if (after != nullptr) *after = text;
    return field(dict, name);
  }

  VORN_MatchKeyContext *context = nullptr;
  TempDir dir;
};

}  // namespace vorn::testing

#endif
