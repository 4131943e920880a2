// Comparing record ids as integers of any length, or as bytes.
#include "pipeline/link/id_order.h"

namespace vorn::pipeline {
namespace {

struct IntegerText {
  bool negative;
  std::string digits;  // without leading zeros
};

// The id must not be empty. "-007" gives negative with "7"; "0" and "-0" both give no digits and
// no sign, so they compare as equal in value.
IntegerText integerText(const std::string &id) {
  bool negative = id[0] == '-';
  size_t first = id.find_first_not_of('0', negative ? 1 : 0);
  std::string digits = first == std::string::npos ? "" : id.substr(first);
  return {negative && !digits.empty(), digits};
}

// Without leading zeros the longer number is the larger, so "9" comes before "10" and no length
// can overflow.
bool lessMagnitude(const std::string &a, const std::string &b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

bool isInteger(const std::string &id) {
  size_t first = !id.empty() && id[0] == '-' ? 1 : 0;
  if (first == id.size()) return false;
  for (size_t i = first; i < id.size(); ++i)
    if (id[i] < '0' || id[i] > '9') return false;
  return true;
}

// A single id that is not an integer turns the whole order to bytes.
IdOrder::IdOrder(const std::vector<const std::string *> &ids) {
  for (const std::string *id : ids) numeric_ = numeric_ && isInteger(*id);
}

bool IdOrder::less(const std::string &id, const std::string &other) const {
  if (!numeric_) return id < other;
  IntegerText a = integerText(id);
  IntegerText b = integerText(other);
  if (a.negative != b.negative) return a.negative;
  // Equal values such as "7" and "007" fall back to bytes, so different ids never tie.
  if (a.digits == b.digits) return id < other;
  return a.negative ? lessMagnitude(b.digits, a.digits) : lessMagnitude(a.digits, b.digits);
}

}  // namespace vorn::pipeline
