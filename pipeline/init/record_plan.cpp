// Placing one file's columns by their guessed roles. The first column of a
// role takes it; a name comes from its parts when the file has them, else
// from a full-name column; an address is the house number, the street and
// the second line, joined.
#include "pipeline/init/record_plan.h"

#include <map>

namespace vorn::pipeline {
namespace {

// The pass-through fields, in the order the configuration lists them.
const struct {
  ColumnRole role;
  // The configuration's name for the field. The tables of config_draft.cpp ask for it by this same
  // string, so a new spelling has to be made in both places.
  const char *field;
} kPassThroughFields[] = {
    {ColumnRole::kCity, "city"},   {ColumnRole::kState, "state"}, {ColumnRole::kZip, "zip"},
    {ColumnRole::kBirthDate, "birth"}, {ColumnRole::kPhone, "phone"}, {ColumnRole::kEmail, "email"},
};

// The order here, not that of the file, is the order in which the columns are joined: a file with
// "Surname" before "Forename" still gives Forename, Surname.
const ColumnRole kNameParts[] = {ColumnRole::kFirstName, ColumnRole::kMiddleName, ColumnRole::kLastName};
const ColumnRole kAddressParts[] = {ColumnRole::kHouseNumber, ColumnRole::kStreet, ColumnRole::kStreet2};

// The constructor gives a use to the columns it rules out; the first column of each role gets its
// own later, from take() or leaveOut(). Columns are kept by index, so plan.columns must be
// complete before and keep its order.
class Placing {
 public:
  explicit Placing(RecordPlan &plan) : plan_(plan) {
    for (size_t i = 0; i < plan.columns.size(); ++i) {
      ColumnRole role = plan.columns[i].role;
      if (role == ColumnRole::kUnknown) {
        plan.columns[i].use = "not placed: its name says nothing vorn init knows";
      } else if (first_.count(role) != 0) {
        // With "phone" and then "mobile", the second is left out and its text names the first as
        // the phone.
        plan.columns[i].use = std::string("left out: \"") + plan.columns[first_[role]].column + "\" is the " +
                              roleName(role) + " already";
      } else {
        first_[role] = i;
      }
    }
  }

  bool present(ColumnRole role) const { return first_.count(role) != 0; }

  // The column of role, its use said.
  const std::string &take(ColumnRole role, const std::string &use) {
    // at() throws for a role that no column has, so callers ask present() first.
    PlacedColumn &column = plan_.columns[first_.at(role)];
    column.use = use;
    return column.column;
  }

  void leaveOut(ColumnRole role, const std::string &why) {
    if (present(role)) plan_.columns[first_.at(role)].use = "left out: " + why;
  }

 private:
  RecordPlan &plan_;
  std::map<ColumnRole, size_t> first_;
};

// A single part is enough to set a full-name column aside: with "Surname" and "Name", only Surname
// is used. When there is neither, leaveOut() does nothing.
void placeName(Placing &placing, RecordPlan &plan) {
  for (ColumnRole role : kNameParts)
    if (placing.present(role)) plan.nameColumns.push_back(placing.take(role, "name"));
  if (plan.nameColumns.empty() && placing.present(ColumnRole::kFullName))
    plan.nameColumns.push_back(placing.take(ColumnRole::kFullName, "name"));
  else
    placing.leaveOut(ColumnRole::kFullName, "the name comes from its parts");
}

// A second address line alone still makes an address; a house number alone does not.
void placeAddress(Placing &placing, RecordPlan &plan) {
  if (!placing.present(ColumnRole::kStreet) && !placing.present(ColumnRole::kStreet2)) {
    placing.leaveOut(ColumnRole::kHouseNumber, "there is no street column to go with it");
    return;
  }
  for (ColumnRole role : kAddressParts)
    if (placing.present(role)) plan.addressColumns.push_back(placing.take(role, "address"));
}

}  // namespace

// A field that is none of the known ones is simply absent.
bool RecordPlan::has(const std::string &field) const {
  if (field == "name") return !nameColumns.empty();
  if (field == "address") return !addressColumns.empty();
  for (const PassThrough &passed : passThrough)
    if (passed.field == field) return true;
  return false;
}

// All the columns are listed with their roles before Placing is built on them. An idColumn left
// empty means that no column was taken as the id.
RecordPlan planRecords(const FileHeader &header) {
  RecordPlan plan;
  plan.header = header;
  for (const std::string &column : header.columns) plan.columns.push_back({column, guessColumnRole(column), ""});
  Placing placing(plan);
  if (placing.present(ColumnRole::kId)) plan.idColumn = placing.take(ColumnRole::kId, "the id");
  placeName(placing, plan);
  placeAddress(placing, plan);
  for (const auto &entry : kPassThroughFields)
    if (placing.present(entry.role))
      plan.passThrough.push_back({entry.field, placing.take(entry.role, std::string("field ") + entry.field)});
  return plan;
}

}  // namespace vorn::pipeline
