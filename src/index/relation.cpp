// Relation cells: taking and returning free cells, walking, appending,
// deleting with compaction, and releasing whole relations.
#include "index/relation.h"

#include <cstring>
#include <utility>

#include "index/tree_directory.h"

namespace vorn {
namespace {

// Keeps each relation as a chain of ten-slot cells: a continued cell holds nine pointers and a
// link, the last cell two to ten pointers ended by a 0. Cells come from and go back to a free list
// whose head lies in the index root, through takeCell and giveBackCell. The walks, appends and
// deletions read cells through readCell, which rejects a cell that breaks these rules, and bound
// their steps so that a looping chain ends as damage. Visits, scans and the cursor deliver
// pointers in chain order, which need not be ascending.
bool isContinued(const uint8_t *cell) { return cellState(cell) == kCellContinued; }
CellRef nextCellOf(const uint8_t *cell) { return {cellSlot(cell, kLinkSlot), cellNextIndex(cell)}; }

// Pointer slots of a cell in use: 9 in a continued cell, else up to the first 0.
uint32_t pointerSlots(const uint8_t *cell) {
  // The link slot of a continued cell holds the next cell's page number, so counting up to the
  // first 0 would take that number for a pointer.
  if (isContinued(cell)) return kLinkSlot;
  uint32_t slots = 0;
  while (slots < kSlotsPerCell && cellSlot(cell, slots) != 0) ++slots;
  return slots;
}

// The longest chain of cells the file can hold; a longer walk loops.
uint32_t cellBound(const Index *index) { return (lastPageOf(index->file) + 1) * kCellsPerPage; }

// Gives back kDbNoSpace so that callers can return it directly: damage and a page that cannot be
// had share one code.
int relationDamaged(CellRef cell, const char *what, const char *caller) {
  pageDamaged(cell.page, what, caller);
  return kDbNoSpace;
}

// Reads a cell of a relation (state last or continued) and pins its page;
// a page already pinned as the cell's is not looked up again.
uint8_t *readCell(Index *index, CellRef ref, PageRef *page, const char *caller) {
  if (ref.index >= kCellsPerPage) {
    relationDamaged(ref, "cell index out of range", caller);
    return nullptr;
  }
  bool held = page->image != nullptr && page->number == ref.page;
  if (!held && !page->read(index->file, ref.page, kRelationPage, index->indexNumber, caller)) return nullptr;
  uint8_t *cell = cellAt(page->image, ref.index);
  bool sound = cellState(cell) == kCellLast || (isContinued(cell) && cellNextIndex(cell) < kCellsPerPage);
  // A last cell must hold at least two pointers: newRelation and appendToRelation start a cell
  // with two, and deleteFromRelation dissolves a cell that is down to one.
  uint32_t filled = isContinued(cell) ? kLinkSlot : 2;
  for (uint32_t slot = 0; sound && slot < filled; ++slot) sound = cellSlot(cell, slot) != 0;
  if (sound) return cell;
  page->release();
  relationDamaged(ref, "relation cell not in use or incomplete", caller);
  return nullptr;
}

CellRef freeCellHead(const Index *index) {
  return {rootFreeCellPage(index->root), rootFreeCellIndex(index->root)};
}

void setFreeCellHead(Index *index, CellRef cell) {
  setRootFreeCell(index->root, cell.page, cell.index);
  index->rootDirty = 1;
}

// Pops the free-cell list (adding a relation page when it is empty) and
// gives a zeroed cell with its page pinned.
uint8_t *takeCell(Index *index, CellRef *ref, PageRef *page) {
  CellRef head = freeCellHead(index);
  if (head.page == kNoPage) {
    head.page = takeFreePage(index->file, kRelationPage, index->indexNumber, "FreeRel", page);
    if (head.page == kNoPage) return nullptr;
    head.index = 0;
    // The new page's first cell becomes the list head and is then popped below like any other free
    // cell.
    setFreeCellHead(index, head);
  } else if (head.index >= kCellsPerPage) {
    relationDamaged(head, "free-cell list out of range", "FreeRel");
    return nullptr;
  } else if (!page->read(index->file, head.page, kRelationPage, index->indexNumber, "FreeRel")) {
    return nullptr;
  }
  uint8_t *cell = cellAt(page->image, head.index);
  // A free cell keeps its link in slot 0 and the next index, so the link must be copied before the
  // cell is zeroed.
  CellRef next = {cellSlot(cell, 0), cellNextIndex(cell)};
  if (cellState(cell) != kCellFree || next.index >= kCellsPerPage) {
    page->release();
    relationDamaged(head, "free-cell list names a cell in use", "FreeRel");
    return nullptr;
  }
  setFreeCellHead(index, next);
  // Zeroing clears the old link and pointers, so pointerSlots finds the end of what is written
  // next. It also sets the state: newRelation and appendToRelation write none and rely on a zeroed
  // cell reading as a last cell.
  std::memset(cell, 0, kCellSize);
  page->markDirty();
  *ref = head;
  return cell;
}

// Pushes the cell on the front of the list, so it is the next one taken. Slot 0, the next index
// and the state are overwritten, so a caller copies what it still needs from them first.
void giveBackCell(Index *index, CellRef ref, uint8_t *cell, const PageRef &page) {
  CellRef head = freeCellHead(index);
  setCellSlot(cell, 0, head.page);
  setCellNextIndex(cell, head.index);
  setCellState(cell, kCellFree);
  setFreeCellHead(index, ref);
  page.markDirty();
}

// Moves the slots after `slot` one place down, up to the last pointer slot.
void closeUp(uint8_t *cell, uint32_t slot, uint32_t lastSlot) {
  // The slot at lastSlot keeps its old value: closing up slot 1 of A B C D with lastSlot 3 gives A
  // C D D. The caller has to overwrite it.
  for (uint32_t moved = slot; moved < lastSlot; ++moved) setCellSlot(cell, moved, cellSlot(cell, moved + 1));
}

}  // namespace

void initRelationPage(uint8_t *image, uint32_t number) {
  for (uint8_t index = 0; index < kCellsPerPage; ++index) {
    uint8_t *cell = cellAt(image, index);
    std::memset(cell, 0, kCellSize);
    bool last = index + 1 == kCellsPerPage;
    // Of the 22 cells, 0 to 20 link to their successor on this page, and cell 21 links to page 0,
    // index 0, which ends the list.
    setCellSlot(cell, 0, last ? 0 : number);
    setCellState(cell, kCellFree);
    setCellNextIndex(cell, static_cast<uint8_t>(last ? 0 : index + 1));
  }
}

namespace {

// Visits the pointers of the relation and notes its last cell.
int walkRelation(Index *index, CellRef first, CellVisitor visit, void *context, CellRef *last) {
  CellRef ref = first;
  PageRef page;
  for (uint32_t steps = 0; steps < cellBound(index); ++steps) {
    uint8_t *cell = readCell(index, ref, &page, "FindRel");
    if (cell == nullptr) return kDbNoSpace;
    uint32_t slots = pointerSlots(cell);
    // A visit that stops the walk also yields kDbOk but leaves last unset, so last can be relied
    // on only after a full walk.
    for (uint32_t slot = 0; slot < slots; ++slot)
      if (!visit(context, ref, cellSlot(cell, slot))) return kDbOk;
    if (!isContinued(cell)) {
      *last = ref;
      return kDbOk;
    }
    ref = nextCellOf(cell);
  }
  return relationDamaged(first, "relation chain loops", "FindRel");
}

bool visitPointerOnly(void *context, CellRef, uint32_t pointer) {
  auto *visit = static_cast<std::pair<PointerVisitor, void *> *>(context);
  return visit->first(visit->second, pointer);
}

struct ScanContext {
  RelationScan *scan;
  uint32_t pointer;
};

bool scanPointer(void *context, CellRef, uint32_t pointer) {
  ScanContext *scan = static_cast<ScanContext *>(context);
  RelationScan *result = scan->scan;
  ++result->count;
  if (pointer > result->highest) result->highest = pointer;
  if (pointer == scan->pointer) result->found = true;
  // Goes on even after a match, since count, highest and the last cell need the whole chain.
  return true;
}

}  // namespace

int visitRelation(Index *index, CellRef first, PointerVisitor visit, void *context) {
  CellRef last;
  std::pair<PointerVisitor, void *> pointerVisit = {visit, context};
  return walkRelation(index, first, visitPointerOnly, &pointerVisit, &last);
}

int visitRelationCells(Index *index, CellRef from, CellVisitor visit, void *context) {
  CellRef last;
  return walkRelation(index, from, visit, context, &last);
}

int scanRelation(Index *index, CellRef first, uint32_t pointer, RelationScan *scan) {
  *scan = RelationScan{false, 0, 0, first};
  ScanContext context = {scan, pointer};
  return walkRelation(index, first, scanPointer, &context, &scan->last);
}

// Both pointers must be nonzero, or readCell will refuse the cell later. They are stored in the
// order given.
int newRelation(Index *index, uint32_t a, uint32_t b, CellRef *first) {
  PageRef page;
  uint8_t *cell = takeCell(index, first, &page);
  if (cell == nullptr) return kDbNoSpace;
  setCellSlot(cell, 0, a);
  setCellSlot(cell, 1, b);
  return kDbOk;
}

int appendToRelation(Index *index, CellRef *last, uint32_t pointer) {
  PageRef page;
  uint8_t *cell = readCell(index, *last, &page, "InsertRel");
  if (cell == nullptr) return kDbNoSpace;
  if (isContinued(cell)) return relationDamaged(*last, "tail cell is continued", "InsertRel");
  uint32_t slots = pointerSlots(cell);
  if (slots < kSlotsPerCell) {
    setCellSlot(cell, slots, pointer);
    page.markDirty();
    return kDbOk;
  }
  PageRef addedPage;
  CellRef added;
  uint8_t *addedCell = takeCell(index, &added, &addedPage);
  if (addedCell == nullptr) return kDbNoSpace;
  // A full last cell has no room for a link, so its tenth pointer moves to the new cell ahead of
  // the added one. With p1 to p10 stored, adding p11 leaves p1 to p9 here and p10, p11 in the new
  // cell. The move must precede the link, which overwrites that slot.
  setCellSlot(addedCell, 0, cellSlot(cell, kLinkSlot));
  setCellSlot(addedCell, 1, pointer);
  setCellSlot(cell, kLinkSlot, added.page);
  setCellNextIndex(cell, added.index);
  setCellState(cell, kCellContinued);
  page.markDirty();
  *last = added;
  return kDbOk;
}

int deleteFromRelation(Index *index, CellRef first, uint32_t pointer, uint32_t *remaining) {
  PageRef page;
  PageRef previousPage;
  uint8_t *previous = nullptr;
  CellRef ref = first;
  uint8_t *cell = nullptr;
  uint32_t slot = 0;
  uint32_t steps = 0;
  // Find the pointer.
  for (;; ++steps) {
    if (steps >= cellBound(index)) return relationDamaged(first, "relation chain loops", "DeleteRel");
    cell = readCell(index, ref, &page, "DeleteRel");
    if (cell == nullptr) return kDbNoSpace;
    uint32_t slots = pointerSlots(cell);
    for (slot = 0; slot < slots && cellSlot(cell, slot) != pointer; ++slot) {
    }
    if (slot < slots) break;
    if (!isContinued(cell)) return kDbPointerNotFound;
    // previous points into this page's image, so the page needs a pin of its own while page moves
    // on to the next cell.
    previousPage.hold(index->file, page.image);
    previous = cell;
    ref = nextCellOf(cell);
  }
  // Close up from there to the end of the chain.
  while (isContinued(cell)) {
    if (++steps >= cellBound(index)) return relationDamaged(first, "relation chain loops", "DeleteRel");
    closeUp(cell, slot, kLinkSlot - 1);
    PageRef nextPage;
    CellRef nextRef = nextCellOf(cell);
    uint8_t *next = readCell(index, nextRef, &nextPage, "DeleteRel");
    if (next == nullptr) return kDbNoSpace;
    // The gap left at the end of the nine pointers is filled with the next cell's first pointer.
    // That pointer then becomes the one to remove there, hence slot 0 for the next round, and
    // chain order is kept.
    setCellSlot(cell, kLinkSlot - 1, cellSlot(next, 0));
    page.markDirty();
    previousPage.hold(index->file, page.image);
    previous = cell;
    page.hold(index->file, nextPage.image);
    cell = next;
    ref = nextRef;
    slot = 0;
  }
  closeUp(cell, slot, kSlotsPerCell - 1);
  // In a full cell closeUp leaves the last pointer standing twice, so the final slot is cleared.
  setCellSlot(cell, kSlotsPerCell - 1, 0);
  page.markDirty();
  if (cellSlot(cell, 1) != 0) return kDbOk;
  // One pointer is left in the last cell.
  uint32_t left = cellSlot(cell, 0);
  // The pointer left over was copied just before, because giving the cell back overwrites slot 0.
  giveBackCell(index, ref, cell, page);
  // Without a previous cell this was the whole relation, so the survivor goes to the caller and
  // first no longer names a cell in use.
  if (previous == nullptr) {
    *remaining = left;
    return kDbRelationDiscarded;
  }
  // The survivor takes the place of the link, and the previous cell becomes a full last cell.
  // Deleting p3 from p1 to p9 and p10, p11 leaves p1, p2, p4 to p11 in one cell.
  setCellSlot(previous, kLinkSlot, left);
  setCellState(previous, kCellLast);
  setCellNextIndex(previous, 0);
  previousPage.markDirty();
  return kDbOk;
}

int releaseRelation(Index *index, CellRef first) {
  CellRef ref = first;
  for (uint32_t steps = 0; steps < cellBound(index); ++steps) {
    PageRef page;
    uint8_t *cell = readCell(index, ref, &page, "DeleteAllRels");
    if (cell == nullptr) return kDbNoSpace;
    // State and link are read before giveBackCell replaces them with those of the free list.
    bool continued = isContinued(cell);
    CellRef next = nextCellOf(cell);
    giveBackCell(index, ref, cell, page);
    if (!continued) return kDbOk;
    ref = next;
  }
  return relationDamaged(first, "relation chain loops", "DeleteAllRels");
}

RelationCursor relationCursorAt(CellRef first) {
  RelationCursor cursor = {};
  cursor.next = first;
  return cursor;
}

int readNextCell(Index *index, RelationCursor *cursor, PageRef *page) {
  cursor->count = cursor->at = 0;
  if (cursor->ended) return kDbOk;
  // The count lives in the cursor because one walk is spread over many calls, so a loop could not
  // be noticed within a single call.
  if (++cursor->cells > cellBound(index)) return relationDamaged(cursor->next, "relation chain loops", "FindRel");
  const uint8_t *cell = readCell(index, cursor->next, page, "FindRel");
  if (cell == nullptr) return kDbNoSpace;
  cursor->count = pointerSlots(cell);
  // The pointers are copied, so the cursor stays usable after the caller lets go of the page.
  for (uint32_t slot = 0; slot < cursor->count; ++slot) cursor->pointers[slot] = cellSlot(cell, slot);
  cursor->ended = !isContinued(cell);
  // After the last cell this is no real link, since its link slot may hold a pointer or 0; ended
  // keeps it from being followed.
  cursor->next = nextCellOf(cell);
  return kDbOk;
}

}  // namespace vorn
