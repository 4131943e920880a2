// The fuzz targets' files, all in memory: the library's file callbacks are
// replaced by ones that serve the example files and the fuzz input by name
// (a path by its last part) as fmemopen streams, send every write (the
// output files included) to /dev/null and count the streams left open, so
// that a target can tell a stream leak from a clean run.
#ifndef VORN_FUZZ_SUPPORT_MEMORY_FILES_H
#define VORN_FUZZ_SUPPORT_MEMORY_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzfiles {

// Starts the library, silences its console (unless VORN_FUZZ_VERBOSE is
// set) and fills the callback slots.
void start();
// Whether VORN_FUZZ_VERBOSE is set: the targets then tell what they did.
bool verbose();
// Adds every file of a folder below the source tree (examples/standardize,
// examples/link) under its own name; a later folder's file of the same
// name replaces an earlier one.
void addFolder(const char *folderBelowSource);
// Gives name (compared without regard to case) the content text.
void put(const std::string &name, const std::string &text);
const std::string &content(const std::string &name);
// Gives name the fuzz input for one run; undone by endRun.  A run may put
// the input under several names.
void putInput(const std::string &name, const uint8_t *data, size_t size);
// Takes the streams open now for those of handles that outlive each run.
void keepOpenStreams();
// Ends a run: restores what putInput replaced and traps when the library
// left a stream open.
void endRun();

}  // namespace fuzzfiles

#endif
