// What both ways of running a query program need: the check that every
// sequence it names is still open with its inserts in place.
#ifndef VORN_INDEX_QUERY_PROGRAM_RUN_H
#define VORN_INDEX_QUERY_PROGRAM_RUN_H

#include "index/query/program.h"

namespace vorn {

// Whether every sequence that the program's key operands name is open
// under the handle they were bound to.
bool programSequencesOpen(const SegmentStack *stack);
// The handle's program when it has one whose sequences are all open; the
// insert caches of those sequences are flushed first.  Null otherwise.
SegmentStack *runnableProgram(Index *index);

}  // namespace vorn

#endif
