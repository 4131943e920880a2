// The match control: creation and release with every list and result it holds.
#include "matcher/control.h"

#include "matcher/codes.h"

namespace vorn {
namespace {

// Creates a match control from zeroed memory and, on closing, frees its lists and results with the
// blocks they hold before the control itself. The match-key context and the rules are only pointed
// to and are not freed here.
void releaseList(VORN_CandidateList *list) {
  // Starts at the second block, because the first is part of the list's own allocation and goes
  // with it.
  CandidateBlock *block = list->first.next;
  while (block != nullptr) {
    CandidateBlock *next = block->next;
    cbFree(block);
    block = next;
  }
  cbFree(list);
}

void releaseResult(VORN_MatchResult *result) {
  for (size_t i = 0; i < result->blocks.count; ++i) cbFree(result->blocks[i]);
  result->blocks.release();
  result->comparisons.release();
  cbFree(result);
}

}  // namespace

int32_t createControl(VORN_MatchKeyContext *context, VORN_MatchControl **out) {
  VORN_MatchControl *control = allocZeroed<VORN_MatchControl>();
  *out = control;
  if (control == nullptr) return kMtNoMemory;
  std::memcpy(control->tag, "INST", 4);
  control->context = context;
  control->centuryBase = kCenturyBase;
  control->centuryPivot = kCenturyPivot;
  return kMtOk;
}

void closeControl(VORN_MatchControl *control) {
  for (int i = 0; i < control->listCount; ++i) releaseList(control->lists[i]);
  for (int i = 0; i < control->resultCount; ++i) releaseResult(control->results[i]);
  std::memset(control->tag, 0, sizeof control->tag);
  cbFree(control);
}

}  // namespace vorn
