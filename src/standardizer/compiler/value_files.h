// The value files and convert files that pattern files open: each is open
// once per handle, shared by reference count, and known by the name it was
// found under.
#ifndef VORN_STANDARDIZER_COMPILER_VALUE_FILES_H
#define VORN_STANDARDIZER_COMPILER_VALUE_FILES_H

namespace vorn {

struct StanHandle;

// The stream of the file that a pattern file names, shared when it is
// open already and opened for reading otherwise.  The file is looked for
// beside the pattern file (in the folder that patternFile names) first,
// then under name as it stands, that is beside the specification: files
// that lie beside the specification keep working.  *openedName becomes the
// name the file was found under, held by the table.  Returns 0, or the
// number of the message that says why not: openMessage when it cannot be
// opened, 100 when nine files are open, 98 when the name does not fit the
// table.
int useValueFile(StanHandle *stan, const char *patternFile, const char *name, int openMessage,
                 void **stream, const char **openedName);

// Gives up one use of stream; the last use closes it.  A stream that the
// table does not hold is left alone.
void releaseValueFile(StanHandle *stan, void *stream);

// Closes every file of the table that is still open.
void closeAllValueFiles(StanHandle *stan);

}  // namespace vorn

#endif
