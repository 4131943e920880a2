// The return codes of the standardizer's record processing, shared by the
// input, the pattern engine, the actions and the output of a record.
#ifndef VORN_STANDARDIZER_RUNTIME_CODES_H
#define VORN_STANDARDIZER_RUNTIME_CODES_H

#include <cstdint>

namespace vorn {

enum StanCode : int32_t {
  kStanOk = 0,
  kStanBadHandle = 1,
  kStanInputOpen = 2,
  kStanOutputOpen = 3,
  kStanEofFgetc = 5,
  kStanEofFgets = 6,
  kStanEofFread = 7,
  kStanTooLong = 8,
  kStanInputEmpty = 9,
  kStanTestReached = 10,
  kStanEndOfInput = 11,
  kStanTokenize = 12,
  kStanClassify = 13,
  kStanGetToken = 14,
  kStanGetN = 15,
  kStanFreeToken = 16,
  kStanInsertToken = 17,
  kStanTooManyAlpha = 18,
  kStanMkSet = 19,
  kStanMkGet = 20,
  kStanMkCopy = 21,
  kStanMkClear = 22,
  kStanMkFree = 23,
  kStanMkAttrib = 24,
  kStanMkFieldName = 25,
  kStanTestValues = 26,
  kStanTestConditions = 27,
  kStanUserVarUndefined = 28,
  kStanItemCount = 29,
  kStanEndInteractive = 30,
  kStanConvertLookup = 31,
  kStanFewFormats = 32,
  kStanConvertMultiToken = 33,
  kStanNotImplemented = 34,
  kStanOutputKeysMemory = 35,
};

// The text of a code; "Return code undefined" for one outside the table.
const char *stanCodeText(int32_t code);

// Prints the text of a match-key or tokenizer code as a line of its own,
// as the runtime does before it returns its own code for their failure.
void printMatchKeyText(int32_t matchKeyCode);
void printTokenizerText(int tokenizerCode);

}  // namespace vorn

#endif
