/* vorn standardizer: compiles a specification file with its pattern,
   classification and dictionary files into a handle, and turns free-text
   records into fixed-width match keys with it. */
#ifndef VORN_STANDARDIZER_H
#define VORN_STANDARDIZER_H

#include <stddef.h>
#include <stdint.h>

#include "matchkey.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VORN_StanHandle VORN_StanHandle;

/* The codes of VORN_asProcStan and their texts (VORN_asQueryCodeEnum);
   4 has no text of its own. Where a match-key or tokenizer service fails,
   its own text has been printed before the code is returned; 1 for missing
   buffers (not a bad handle) prints which. 11 ends the input; 10 and 11
   carry line ends in their texts. */
#define VORN_AS_CODES(X) \
    X(VORN_AS_OK,                   0, "") \
    X(VORN_AS_BAD_HANDLE,           1, "invalid control block handle address") \
    X(VORN_AS_INPUT_OPEN_ERROR,     2, "error opening input file") \
    X(VORN_AS_OUTPUT_OPEN_ERROR,    3, "output file not specified or error opening it") \
    X(VORN_AS_EOF_FGETC,            5, "eof from VORNCB_Fgetc in getInput routine") \
    X(VORN_AS_EOF_FGETS,            6, "eof from VORNCB_Fgets in getInput routine") \
    X(VORN_AS_EOF_FREAD,            7, "eof (or error) from VORNCB_Fread in getInput routine") \
    X(VORN_AS_RECORD_TOO_LONG,      8, "more than max_size chars in input record set") \
    X(VORN_AS_INPUT_EMPTY,          9, "input file is empty") \
    X(VORN_AS_TEST_REACHED,        10, "number of records processed == TEST\n") \
    X(VORN_AS_END_OF_INPUT,        11, "\n - end input -\n") \
    X(VORN_AS_TK_TOKENIZE,         12, "Error returned from tkTokenize") \
    X(VORN_AS_TK_CLASSIFY,         13, "Error returned from tkClassify") \
    X(VORN_AS_TK_GET_TOKEN,        14, "Error returned from tkGetToken") \
    X(VORN_AS_TK_GET_N,            15, "Error returned from tkGetN") \
    X(VORN_AS_TK_FREE_TOKEN,       16, "Error returned from tkFreeToken") \
    X(VORN_AS_TK_INSERT_TOKEN,     17, "Error returned from tkInsertToken") \
    X(VORN_AS_TOO_MANY_ALPHA,      18, "more than MAX_NUM_SUB_FIELDS contiguous alpha tokens\n") \
    X(VORN_AS_MK_SET,              19, "Error returned from VORN_mkSet") \
    X(VORN_AS_MK_GET,              20, "Error returned from VORN_mkGet") \
    X(VORN_AS_MK_COPY,             21, "Error returned from VORN_mkCopy") \
    X(VORN_AS_MK_CLEAR,            22, "Error returned from VORN_mkClear") \
    X(VORN_AS_MK_FREE,             23, "Error returned from VORN_mkFree") \
    X(VORN_AS_MK_ATTRIB,           24, "VORN_mkAttrib failure") \
    X(VORN_AS_MK_FIELD_NAME,       25, "Error from match key service - invalid field name") \
    X(VORN_AS_TEST_VALUES,         26, "Error returned from testValues") \
    X(VORN_AS_TEST_CONDITIONS,     27, "Error returned from testConditions") \
    X(VORN_AS_USER_VAR_UNDEFINED,  28, "user variable in pat file not defined") \
    X(VORN_AS_ITEM_COUNT,          29, "Incorrect number of items found") \
    X(VORN_AS_END_INTERACTIVE,     30, "End interactive input") \
    X(VORN_AS_CONVERT_LOOKUP,      31, "CONVERT: err from tblProx in compareConvertXXX") \
    X(VORN_AS_FEW_FORMATS,         32, "Format table entries fewer than processes") \
    X(VORN_AS_CONVERT_MULTI_TOKEN, 33, "CONVERT: multi-token operand - use prior pat/action without EXIT") \
    X(VORN_AS_NOT_IMPLEMENTED,     34, "facility not implemented") \
    X(VORN_AS_OUTPUT_KEYS_MEMORY,  35, "malloc failure in buildOutputKeys")

enum { VORN_AS_CODES(VORN_CODE_ENUM) };

#define VORN_AS_RECORD_SIZE 1024 /* the record buffer of VORN_asProcStan */
#define VORN_AS_KEYS_SIZE 98304  /* the key string: three keys of the longest match key */
#define VORN_AS_AUX_SIZE 65536   /* the auxiliary output */
#define VORN_AS_RAW_SIZE 8192    /* the raw record (and the interactive input) */

/* Compiles specFile into *stan (handed to the caller even when the compile
   fails; release it with VORN_asCloseStan).  Adds the length of every match
   key read to *keyLength.  0 for success, 1 for failure (the reasons have
   been printed).  An OUTFILE that cannot be opened for writing is a
   failure: every output line would be lost.
   INFILE, OUTFILE and AUXOUTFILE take the rest of their line as the file
   name (hyphens and blanks included; a ';' starts a comment, and blanks,
   tabs and parentheses around the name are not part of it).  PROCESSFILE
   names may hold hyphens; blanks, tabs and parentheses divide them.  The
   value and convert files that a pattern file names are opened beside the
   pattern file (in the folder its name gives) when they are there, else
   under the name as written. */
int16_t VORN_asStanComp(const char *specFile, VORN_StanHandle **stan, VORN_MatchKeyContext *context,
                        int16_t *keyLength);
/* Standardizes the next record: reads it (from INFILE, or interactively
   from rawRecord), lays it out into record, runs every process and writes
   the key string into keys and the MOVE list's output into aux.  *firstCall
   is non-zero on the first call of a run and set to 0.  VORN_AS_OK,
   VORN_AS_END_OF_INPUT at the end of the input, VORN_AS_OUTPUT_OPEN_ERROR
   when the handle's OUTFILE is not open (its compile failed), or another
   code of VORN_AS_CODES. */
int32_t VORN_asProcStan(VORN_StanHandle *stan, char *record, char *keys, char *aux,
                        int16_t *firstCall, char *rawRecord);
/* Rebuilds the per-line layout tables from the handle's formats: column and
   item layouts take effect.  0, or 1 for an invalid handle. */
int32_t VORN_asSetNewFormats(VORN_StanHandle *stan);
/* Writes the text of a standardizer code into buffer (64 bytes are enough)
   and returns buffer. */
char *VORN_asQueryCodeEnum(int32_t code, char *buffer);
/* Closes the output files and releases the handle with all it owns. */
int32_t VORN_asCloseStan(VORN_StanHandle *stan);

#ifdef __cplusplus
}
#endif

#endif
