// The postfix program of a query: key operands, empty operands and the
// operators '#', '&', '/' and '$', kept in the handle's segment stack.
#ifndef VORN_INDEX_QUERY_PROGRAM_H
#define VORN_INDEX_QUERY_PROGRAM_H

#include <cstdint>

#include "index/segment_stack.h"

namespace vorn {

constexpr int kMaxTermLength = 79;
constexpr int16_t kProgramMade = 0;
constexpr int16_t kProgramBadHandle = -1;
constexpr int16_t kProgramNoMemory = -2;

struct ProgramItem {
  char type;              // 'K' key operand, 'N' empty operand, '#', '$', '&', '/'
  char flag;              // of the key term: ' ', '?', '\\', 'P' or 'S'
  uint16_t done;          // segment-wise run: the operand has no more pointers
  uint32_t nextSegment;   // segment-wise run: the next segment it has pointers in
  EntryState state;       // segment-wise run: where its pointers are
  Index *index;           // the sequence a key operand is looked up in
  const CatalogueEntry *sequence;  // index's: tells it from a later handle at the same address
  char key[kMaxTermLength + 1];
};

// Empties the program of stack (which then has one, of no items).
void clearProgram(SegmentStack *stack);
// Starts a new program for index: the old one is dropped and the handle's
// run ended.  The stack, or null when memory runs out.
SegmentStack *startProgram(Index *index);
// Keeps the program made when code is kProgramMade, else leaves none; gives code.
int16_t finishProgram(SegmentStack *stack, int16_t code);
// The threshold that fuzzy terms are expanded with: below 1, the default.
float fuzzyThreshold(float threshold);
// Appends an item; false when memory runs out.
bool appendItem(SegmentStack *stack, const ProgramItem &item);
bool appendKey(SegmentStack *stack, Index *index, const char *key, char flag);
bool appendOperator(SegmentStack *stack, char op);

}  // namespace vorn

#endif
