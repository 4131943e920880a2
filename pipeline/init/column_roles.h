// The roles a column of a file of people can play (a first name, a ZIP
// code, the record's id ...), guessed from the column's name alone.
#ifndef VORN_PIPELINE_INIT_COLUMN_ROLES_H
#define VORN_PIPELINE_INIT_COLUMN_ROLES_H

#include <string>

namespace vorn::pipeline {

enum class ColumnRole {
  kUnknown,
  kId,
  kFirstName,
  kMiddleName,
  kLastName,
  kFullName,
  kStreet,   // the street address, or its first line
  kStreet2,  // the second line of the address
  kHouseNumber,
  kCity,
  kState,
  kZip,
  kBirthDate,
  kPhone,
  kEmail,
};

// The role that a column of that name plays: case, blanks, '_', '-' and
// '.' do not count ("First_Name", "first name" and "FirstName" are one),
// and a name ending in a word such as id or no ("customer_no", "PatientID")
// is an id. kUnknown when the name says nothing known.
ColumnRole guessColumnRole(const std::string &columnName);

// "first name", "ZIP code" ...: the role in words.
const char *roleName(ColumnRole role);

}  // namespace vorn::pipeline

#endif
