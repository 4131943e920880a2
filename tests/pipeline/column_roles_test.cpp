// The roles that column names are taken for, and the names that say nothing.
#include "pipeline/init/column_roles.h"

#include <gtest/gtest.h>

namespace vorn::pipeline {
namespace {

// Runs guessColumnRole over a table of column names and checks the role of each, from common
// spellings to names that must stay unknown.
TEST(ColumnRolesTest, GuessesFromNames) {
  // Case and separators (blank, underscore, hyphen, full stop) do not matter, and a capital inside
  // a name starts a new word: "PatientID" is an id, while "paid" is not, although it ends in the
  // same letters. Words such as "no" and "number" mean nothing alone and take their role from the
  // word before them, as in "customer_no" and "house no". A 2 after an address word selects the
  // second street line, but "street name 3" has no role.
  struct Case {
    const char *name;
    ColumnRole role;
  } cases[] = {
      {"first_name", ColumnRole::kFirstName},   {"First Name", ColumnRole::kFirstName},
      {"FirstName", ColumnRole::kFirstName},    {"given-names", ColumnRole::kFirstName},
      {"FORENAME", ColumnRole::kFirstName},     {"middle", ColumnRole::kMiddleName},
      {"Surname", ColumnRole::kLastName},       {"family.name", ColumnRole::kLastName},
      {"LNAME", ColumnRole::kLastName},         {"name", ColumnRole::kFullName},
      {"Full Name", ColumnRole::kFullName},     {"addr", ColumnRole::kStreet},
      {"Address Line 1", ColumnRole::kStreet},  {"street_address", ColumnRole::kStreet},
      {"address_line_2", ColumnRole::kStreet2}, {"addr2", ColumnRole::kStreet2},
      {"house no", ColumnRole::kHouseNumber},   {"HouseNumber", ColumnRole::kHouseNumber},
      {"Town", ColumnRole::kCity},              {"suburb", ColumnRole::kCity},
      {"locality", ColumnRole::kCity},          {"Province", ColumnRole::kState},
      {"county", ColumnRole::kState},           {"ZIP", ColumnRole::kZip},
      {"Postal Code", ColumnRole::kZip},        {"post-code", ColumnRole::kZip},
      {"DOB", ColumnRole::kBirthDate},          {"date_of_birth", ColumnRole::kBirthDate},
      {"BirthDate", ColumnRole::kBirthDate},    {"Telephone", ColumnRole::kPhone},
      {"cell", ColumnRole::kPhone},             {"phone number", ColumnRole::kPhone},
      {"E-Mail", ColumnRole::kEmail},           {"email_address", ColumnRole::kEmail},
      {"id", ColumnRole::kId},                  {"Record ID", ColumnRole::kId},
      {"customer_no", ColumnRole::kId},         {"PatientID", ColumnRole::kId},
      {"account-number", ColumnRole::kId},      {"KEY", ColumnRole::kId},
      // Names that say nothing vorn init knows.
      {"notes", ColumnRole::kUnknown},          {"number", ColumnRole::kUnknown},
      {"paid", ColumnRole::kUnknown},           {"no", ColumnRole::kUnknown},
      {"country_code", ColumnRole::kUnknown},   {"street name 3", ColumnRole::kUnknown},
      {"", ColumnRole::kUnknown},               {"_", ColumnRole::kUnknown},
      {"Stra\xC3\x9F" "e", ColumnRole::kUnknown},
  };
  // The name is printed with a mismatch, as the loop gives one line for the whole table. The
  // literal with the hex escapes is split before its final e, which would otherwise be read as
  // another hex digit.
  for (const Case &c : cases) EXPECT_EQ(guessColumnRole(c.name), c.role) << c.name;
}

}  // namespace
}  // namespace vorn::pipeline
