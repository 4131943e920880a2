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

/* Compiles specFile into *stan (handed to the caller even when the compile
   fails; release it with VORN_asCloseStan).  Adds the length of every match
   key read to *keyLength.  0 for success, 1 for failure (the reasons have
   been printed). */
int16_t VORN_asStanComp(const char *specFile, VORN_StanHandle **stan, VORN_MatchKeyContext *context,
                        int16_t *keyLength);
/* Closes the output files and releases the handle with all it owns. */
int32_t VORN_asCloseStan(VORN_StanHandle *stan);

#ifdef __cplusplus
}
#endif

#endif
