// Writing CSV rows.
#include "pipeline/files/csv_writer.h"

namespace vorn::pipeline {
namespace {

// Builds a CSV row field by field; take hands it over and readies the object for the next.
bool needsQuotes(std::string_view field) {
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  return !field.empty() && (field.front() == ' ' || field.back() == ' ');
}

}  // namespace

CsvRow &CsvRow::add(std::string_view field) {
  // empty_ is needed because text_ stays empty after a blank first field: "" then "a" must give
  // ",a".
  if (!empty_) text_.push_back(',');
  empty_ = false;
  if (!needsQuotes(field)) {
    text_.append(field);
    return *this;
  }
  text_.push_back('"');
  for (char c : field) {
    if (c == '"') text_.push_back('"');
    text_.push_back(c);
  }
  text_.push_back('"');
  return *this;
}

std::string CsvRow::take() {
  std::string row = std::move(text_);
  row.push_back('\n');
  text_.clear();
  empty_ = true;
  return row;
}

}  // namespace vorn::pipeline
