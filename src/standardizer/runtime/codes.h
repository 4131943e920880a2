// The return codes of the standardizer's record processing, shared by the
// input, the pattern engine, the actions and the output of a record, under
// short names; numbers and texts are those of VORN_AS_CODES.
#ifndef VORN_STANDARDIZER_RUNTIME_CODES_H
#define VORN_STANDARDIZER_RUNTIME_CODES_H

#include <cstdint>

#include "vorn/standardizer.h"

namespace vorn {

enum StanCode : int32_t {
  kStanOk = VORN_AS_OK,
  kStanBadHandle = VORN_AS_BAD_HANDLE,
  kStanInputOpen = VORN_AS_INPUT_OPEN_ERROR,
  kStanOutputOpen = VORN_AS_OUTPUT_OPEN_ERROR,
  kStanEofFgetc = VORN_AS_EOF_FGETC,
  kStanEofFgets = VORN_AS_EOF_FGETS,
  kStanEofFread = VORN_AS_EOF_FREAD,
  kStanTooLong = VORN_AS_RECORD_TOO_LONG,
  kStanInputEmpty = VORN_AS_INPUT_EMPTY,
  kStanTestReached = VORN_AS_TEST_REACHED,
  kStanEndOfInput = VORN_AS_END_OF_INPUT,
  kStanTokenize = VORN_AS_TK_TOKENIZE,
  kStanClassify = VORN_AS_TK_CLASSIFY,
  kStanGetToken = VORN_AS_TK_GET_TOKEN,
  kStanGetN = VORN_AS_TK_GET_N,
  kStanFreeToken = VORN_AS_TK_FREE_TOKEN,
  kStanInsertToken = VORN_AS_TK_INSERT_TOKEN,
  kStanTooManyAlpha = VORN_AS_TOO_MANY_ALPHA,
  kStanMkSet = VORN_AS_MK_SET,
  kStanMkGet = VORN_AS_MK_GET,
  kStanMkCopy = VORN_AS_MK_COPY,
  kStanMkClear = VORN_AS_MK_CLEAR,
  kStanMkFree = VORN_AS_MK_FREE,
  kStanMkAttrib = VORN_AS_MK_ATTRIB,
  kStanMkFieldName = VORN_AS_MK_FIELD_NAME,
  kStanTestValues = VORN_AS_TEST_VALUES,
  kStanTestConditions = VORN_AS_TEST_CONDITIONS,
  kStanUserVarUndefined = VORN_AS_USER_VAR_UNDEFINED,
  kStanItemCount = VORN_AS_ITEM_COUNT,
  kStanEndInteractive = VORN_AS_END_INTERACTIVE,
  kStanConvertLookup = VORN_AS_CONVERT_LOOKUP,
  kStanFewFormats = VORN_AS_FEW_FORMATS,
  kStanConvertMultiToken = VORN_AS_CONVERT_MULTI_TOKEN,
  kStanNotImplemented = VORN_AS_NOT_IMPLEMENTED,
  kStanOutputKeysMemory = VORN_AS_OUTPUT_KEYS_MEMORY,
};

// The text of a code; "Return code undefined" for one outside the table.
const char *stanCodeText(int32_t code);

// Prints the text of a match-key or tokenizer code as a line of its own,
// as the runtime does before it returns its own code for their failure.
void printMatchKeyText(int32_t matchKeyCode);
void printTokenizerText(int tokenizerCode);

}  // namespace vorn

#endif
