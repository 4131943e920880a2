// The return codes of the disk index and its queries.
#ifndef VORN_INDEX_RETURN_CODES_H
#define VORN_INDEX_RETURN_CODES_H

#include <cstdint>

namespace vorn {

enum IndexCode : int32_t {
  kDbOk = 0,
  kDbFileCreated = 1,
  kDbSequenceCreated = 2,
  kDbNotFound = 3,            // name not in the catalogue, file unreadable, no match
  kDbNoCatalogue = 4,
  kDbCatalogueErrors = 5,
  kDbBadParameter = 6,
  kDbKeyNotFound = 7,
  kDbPointerNotFound = 8,
  kDbNoSpace = 9,             // a page could not be taken, read or written
  kDbNoNode = 10,
  kDbKeyExists = 11,
  kDbDuplicate = 12,          // pointer already there, null pointer or empty key
  kDbBadHandle = 13,
  kDbBitmask = 14,
  kDbHashFull = 15,
  kDbOverflow = 16,
  kDbRelationDiscarded = 17,
  kDbBitmaskConverted = 18,
  kDbInUse = 19,              // another process holds the file's lock
  kDbNeedsRecovery = 20,      // a journal lies beside a file opened read-only
};

}  // namespace vorn

#endif
