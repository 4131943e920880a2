// The code lists of every family: each listed code reads back its own text
// through the family's QueryCodeEnum, and every other number, the gaps and
// the numbers past the end included, reads back the undefined text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vorn/vorn.h"

namespace {

struct ListedCode {
  std::string name;
  int32_t number;
  std::string text;
};

#define LISTED_CODE(name, number, text) {#name, number, text},

struct Family {
  const char *prefix;
  std::vector<ListedCode> codes;
  void (*query)(int32_t, char *);
};

void standardizerQuery(int32_t code, char *buffer) { VORN_asQueryCodeEnum(code, buffer); }

const Family kFamilies[] = {
    {"VORN_MK_", {VORN_MK_CODES(LISTED_CODE)}, VORN_mkQueryCodeEnum},
    {"VORN_AS_", {VORN_AS_CODES(LISTED_CODE)}, standardizerQuery},
    {"VORN_MT_", {VORN_MT_CODES(LISTED_CODE)}, VORN_mtQueryCodeEnum},
    {"VORN_DB_", {VORN_DB_CODES(LISTED_CODE)}, VORN_dbQueryCodeEnum},
};

// The text as written into a buffer of exactly the size the families promise.
std::string textOf(const Family &family, int32_t code) {
  constexpr size_t kBufferSize = 65;
  std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  std::memset(buffer.get(), '#', kBufferSize);
  family.query(code, buffer.get());
  return std::string(buffer.get(), strnlen(buffer.get(), kBufferSize));
}

const ListedCode *listed(const Family &family, int32_t number) {
  for (const ListedCode &code : family.codes)
    if (code.number == number) return &code;
  return nullptr;
}

TEST(CodeLists, EveryCodeHasItsText) {
  for (const Family &family : kFamilies) {
    ASSERT_EQ(family.codes.front().number, 0) << family.prefix;
    int32_t previous = -1;
    for (const ListedCode &code : family.codes) {
      SCOPED_TRACE(code.name);
      EXPECT_EQ(code.name.rfind(family.prefix, 0), 0u);
      EXPECT_GT(code.number, previous);
      previous = code.number;
      EXPECT_LE(code.text.size(), 64u);
      EXPECT_EQ(code.text.empty(), code.number == 0);
      EXPECT_NE(code.text, VORN_CODE_UNDEFINED_TEXT);
      EXPECT_EQ(textOf(family, code.number), code.text);
    }
  }
}

TEST(CodeLists, UnlistedNumbersAreUndefined) {
  for (const Family &family : kFamilies) {
    int32_t last = family.codes.back().number;
    for (int32_t number : std::vector<int32_t>{-2147483647 - 1, -1, last + 1, last + 2, 2147483647})
      EXPECT_EQ(textOf(family, number), "Return code undefined") << family.prefix << number;
    for (int32_t number = 0; number < last; ++number) {
      if (listed(family, number) != nullptr) continue;
      EXPECT_EQ(textOf(family, number), "Return code undefined") << family.prefix << number;
    }
  }
}

TEST(CodeLists, NullBufferIsLeftAlone) {
  for (const Family &family : kFamilies) family.query(1, nullptr);
}

}  // namespace
