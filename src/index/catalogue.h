// The index catalogue: the index files and the named sequences in them,
// read once from "indxname.xrf" or from text that the host hands over, and
// the few process-wide settings of the disk index.
#ifndef VORN_INDEX_CATALOGUE_H
#define VORN_INDEX_CATALOGUE_H

#include <cstdint>

#include "index/index_file.h"
#include "index/index_handle.h"

namespace vorn {

constexpr int kMaxSequenceName = 8;
constexpr int kMaxCatalogueLine = 299;
constexpr int kMaxFilePath = 255;

struct CatalogueEntry {
  char name[kMaxSequenceName + 1];
  int16_t number;
  FileControl *file;
  Index *handle;  // null while the sequence is closed
  int16_t open;
};

struct Catalogue {
  CatalogueEntry *entries;
  int16_t entryCount;
  FileControl **files;
  int16_t fileCount;
  bool loaded;
};

extern Catalogue catalogue;
// The creator name of the latest VORN_dbOpen, written into a file it creates.
extern char creatorName[kCreatorLength + 1];

// Reads the catalogue from the host's text blocks (the file "indxname.xrf"
// when there are none): 0, 4, 5 or 13 (memory).
int loadCatalogue(const char *const *text);
void unloadCatalogue();
// The entry named name, compared without regard to case, or null.
CatalogueEntry *findCatalogueEntry(const char *name);
bool anySequenceOpen();
// Whether index is the handle of a sequence that is open now.
bool isOpenHandle(const Index *index);

}  // namespace vorn

#endif
