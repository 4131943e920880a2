// Relations: the record pointers of one key in a chain of 44-byte cells,
// 22 cells to a relation page, with the sequence's list of free cells.
#ifndef VORN_INDEX_RELATION_H
#define VORN_INDEX_RELATION_H

#include <cstdint>

#include "index/index_handle.h"

namespace vorn {

struct CellRef {
  uint32_t page;
  uint8_t index;
};

// The cells of a new relation page, chained as free cells in order.
void initRelationPage(uint8_t *image, uint32_t number);

// What a walk over a whole relation learns.
struct RelationScan {
  bool found;        // the pointer looked for is there
  uint32_t count;    // pointers in the relation
  uint32_t highest;  // the highest pointer
  CellRef last;      // the last cell
};

// Visits the pointers in chain order; a visit that returns false stops the walk.
using PointerVisitor = bool (*)(void *context, uint32_t pointer);
// The same with the cell that holds each pointer.
using CellVisitor = bool (*)(void *context, CellRef cell, uint32_t pointer);

// Each returns 0 or 9 (no page, or a damaged relation) unless said otherwise.
int scanRelation(Index *index, CellRef first, uint32_t pointer, RelationScan *scan);
int visitRelation(Index *index, CellRef first, PointerVisitor visit, void *context);
// Visits the pointers from cell `from` of a relation to its end.
int visitRelationCells(Index *index, CellRef from, CellVisitor visit, void *context);
int newRelation(Index *index, uint32_t a, uint32_t b, CellRef *first);
// Appends pointer after the last cell and moves last on when a cell was added.
int appendToRelation(Index *index, CellRef *last, uint32_t pointer);
// 0, 8 (not there), 17 (one pointer is left, written to remaining and the
// relation released) or 9.
int deleteFromRelation(Index *index, CellRef first, uint32_t pointer, uint32_t *remaining);
int releaseRelation(Index *index, CellRef first);

// A walk along a relation's pointers in chain order that reads one cell at
// a time, for a caller that hands them out between its own calls.
struct RelationCursor {
  CellRef next;    // the cell that readNextCell reads
  bool ended;      // the last cell has been read
  uint32_t cells;  // cells read, against a chain that loops
  uint32_t pointers[kSlotsPerCell];
  uint32_t count;  // pointers of the cell read last
  uint32_t at;     // the next of them to hand out
};

RelationCursor relationCursorAt(CellRef first);
// Reads the next cell's pointers into the cursor (unless it has ended).
// page pins the cell's page after; a caller that keeps it for the next
// call saves looking the page up again while the chain stays in it.
int readNextCell(Index *index, RelationCursor *cursor, PageRef *page);

}  // namespace vorn

#endif
