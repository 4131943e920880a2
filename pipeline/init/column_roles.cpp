// Guessing a column's role from its name: a table of the usual English
// names and their variants, and the words that end an id's name.
#include "pipeline/init/column_roles.h"

#include <vector>

namespace vorn::pipeline {
namespace {

// An entry matches only when a whole name equals the column's joined words, so a spelling stored
// here with a capital or a separator could never be found.
struct RoleNames {
  ColumnRole role;
  std::vector<const char *> names;  // lower case, without blanks, '_', '-' and '.'
};

// guessColumnRole searches this table before it looks at kIdEndings. That is why "Phone_No" is a
// phone, through "phoneno", and not an id for its last word. A new name that ends in such a word
// and is no id has to be listed here.
const RoleNames kRoleNames[] = {
    {ColumnRole::kId, {"id", "identifier", "key", "recordid", "recid", "recordno", "recordnumber", "uid"}},
    {ColumnRole::kFirstName, {"first", "firstname", "fname", "firstnm", "given", "givenname", "givennames",
                              "forename", "forenames", "christianname"}},
    {ColumnRole::kMiddleName, {"middle", "middlename", "middlenames", "mname", "middleinitial", "mi"}},
    {ColumnRole::kLastName, {"last", "lastname", "lname", "lastnm", "surname", "familyname", "family"}},
    {ColumnRole::kFullName, {"name", "fullname", "personname", "customername", "clientname", "patientname",
                             "membername", "contactname"}},
    {ColumnRole::kStreet, {"street", "streetaddress", "address", "address1", "addressline1", "addressline",
                           "addr", "addr1", "addrline1", "street1", "streetline1", "line1", "homeaddress"}},
    {ColumnRole::kStreet2, {"address2", "addressline2", "addr2", "addrline2", "street2", "streetline2", "line2"}},
    {ColumnRole::kHouseNumber, {"housenumber", "houseno", "housenum", "housenr", "streetnumber", "streetno",
                                "streetnum", "hno", "hnr"}},
    {ColumnRole::kCity, {"city", "town", "suburb", "locality", "cityname", "townname", "citytown", "municipality"}},
    {ColumnRole::kState, {"state", "province", "region", "county", "stateprovince", "statecode", "provincecode",
                          "stateorprovince"}},
    {ColumnRole::kZip, {"zip", "zipcode", "zip5", "postcode", "postalcode", "postal", "postcd", "zipcd"}},
    {ColumnRole::kBirthDate, {"dateofbirth", "dob", "birthdate", "birthday", "birth", "bdate", "birthdt",
                              "dateborn", "born"}},
    {ColumnRole::kPhone, {"phone", "phonenumber", "phoneno", "telephone", "telephonenumber", "tel", "telno",
                          "mobile", "mobilephone", "mobilenumber", "cell", "cellphone", "cellnumber"}},
    {ColumnRole::kEmail, {"email", "emailaddress", "mail", "mailaddress"}},
};

// The last words of an id's name: "customer_no", "patient ID", "AccountNumber".
const char *const kIdEndings[] = {"id", "no", "nr", "num", "number", "key", "identifier"};

bool isSeparator(char c) { return c == ' ' || c == '_' || c == '-' || c == '.' || c == '\t'; }
// The letter tests cover ASCII only and do not depend on the locale; the bytes of an accented
// UTF-8 letter are neither upper nor lower case, and lower() passes them on unchanged.
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
char lower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The name's words, lower case: split at separators and where a lower-case
// letter meets an upper-case one ("PatientID" is "patient", "id").
std::vector<std::string> wordsOf(const std::string &name) {
  // Starts with one empty word so that words.back() is valid from the first character on.
  std::vector<std::string> words(1);
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool camelStart = i > 0 && isUpper(c) && isLower(name[i - 1]);
    // A new word is opened only after a word that has letters, so a leading separator or several
    // in a row ("first - name") leave no empty words between.
    if ((isSeparator(c) || camelStart) && !words.back().empty()) words.emplace_back();
    if (!isSeparator(c)) words.back().push_back(lower(c));
  }
  // A separator at the end leaves an empty last word. A name that is empty or all separators ends
  // up with no words at all.
  if (words.back().empty()) words.pop_back();
  return words;
}

}  // namespace

// "First_Name" becomes "first", "name", is joined to "firstname" and is found in the table. An
// empty name joins to an empty string, which equals no entry, and comes out as kUnknown.
ColumnRole guessColumnRole(const std::string &columnName) {
  std::vector<std::string> words = wordsOf(columnName);
  std::string joined;
  for (const std::string &word : words) joined += word;
  for (const RoleNames &entry : kRoleNames)
    for (const char *name : entry.names)
      if (joined == name) return entry.role;
  // The ending counts only after another word. "customer_no" is an id, but a column called just
  // "no" stays unknown, and so does "customerno", which has nothing to split it at.
  if (words.size() > 1)
    for (const char *ending : kIdEndings)
      if (words.back() == ending) return ColumnRole::kId;
  return ColumnRole::kUnknown;
}

const char *roleName(ColumnRole role) {
  switch (role) {
    case ColumnRole::kUnknown: return "not placed";
    case ColumnRole::kId: return "id";
    case ColumnRole::kFirstName: return "first name";
    case ColumnRole::kMiddleName: return "middle name";
    case ColumnRole::kLastName: return "last name";
    case ColumnRole::kFullName: return "full name";
    case ColumnRole::kStreet: return "street address";
    case ColumnRole::kStreet2: return "second address line";
    case ColumnRole::kHouseNumber: return "house number";
    case ColumnRole::kCity: return "city";
    case ColumnRole::kState: return "state";
    case ColumnRole::kZip: return "ZIP code";
    case ColumnRole::kBirthDate: return "date of birth";
    case ColumnRole::kPhone: return "phone";
    case ColumnRole::kEmail: return "email";
  }
  // Reached only for a value outside the enumeration. Without a default case, a compiler that
  // checks switches can still point out a role added without words here.
  return "not placed";
}

}  // namespace vorn::pipeline
