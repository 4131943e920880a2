// The return codes of the disk index and its queries, under the short names
// the library uses; numbers and texts are those of VORN_DB_CODES.
#ifndef VORN_INDEX_RETURN_CODES_H
#define VORN_INDEX_RETURN_CODES_H

#include <cstdint>

#include "vorn/index.h"

namespace vorn {

enum IndexCode : int32_t {
  kDbOk = VORN_DB_OK,
  kDbFileCreated = VORN_DB_FILE_CREATED,
  kDbSequenceCreated = VORN_DB_SEQUENCE_CREATED,
  kDbNotFound = VORN_DB_NOT_FOUND,
  kDbNoCatalogue = VORN_DB_NO_CATALOGUE,
  kDbCatalogueErrors = VORN_DB_CATALOGUE_ERRORS,
  kDbBadParameter = VORN_DB_BAD_PARAMETER,
  kDbKeyNotFound = VORN_DB_KEY_NOT_FOUND,
  kDbPointerNotFound = VORN_DB_POINTER_NOT_FOUND,
  kDbNoSpace = VORN_DB_NO_SPACE,
  kDbNoNode = VORN_DB_NO_NODE,
  kDbKeyExists = VORN_DB_KEY_EXISTS,
  kDbDuplicate = VORN_DB_DUPLICATE,
  kDbBadHandle = VORN_DB_BAD_HANDLE,
  kDbBitmask = VORN_DB_BITMASK,
  kDbHashFull = VORN_DB_HASH_FULL,
  kDbOverflow = VORN_DB_OVERFLOW,
  kDbRelationDiscarded = VORN_DB_RELATION_DISCARDED,
  kDbBitmaskConverted = VORN_DB_BITMASK_CONVERTED,
  kDbInUse = VORN_DB_IN_USE,
  kDbNeedsRecovery = VORN_DB_NEEDS_RECOVERY,
};

}  // namespace vorn

#endif
