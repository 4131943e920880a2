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

#define VORN_AS_RECORD_SIZE 1024 /* the record buffer of VORN_asProcStan */
#define VORN_AS_KEYS_SIZE 98304  /* the key string: three keys of the longest match key */
#define VORN_AS_AUX_SIZE 65536   /* the auxiliary output */
#define VORN_AS_RAW_SIZE 8192    /* the raw record (and the interactive input) */

/* Compiles specFile into *stan (handed to the caller even when the compile
   fails; release it with VORN_asCloseStan).  Adds the length of every match
   key read to *keyLength.  0 for success, 1 for failure (the reasons have
   been printed).  An OUTFILE that cannot be opened for writing is a
   failure: every output line would be lost. */
int16_t VORN_asStanComp(const char *specFile, VORN_StanHandle **stan, VORN_MatchKeyContext *context,
                        int16_t *keyLength);
/* Standardizes the next record: reads it (from INFILE, or interactively
   from rawRecord), lays it out into record, runs every process and writes
   the key string into keys and the MOVE list's output into aux.  *firstCall
   is non-zero on the first call of a run and set to 0.  0, 11 at the end of
   the input, 3 when the handle's OUTFILE is not open (its compile failed),
   or another code of VORN_asQueryCodeEnum. */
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
