// The order of record ids where a run picks one of several: numeric when
// every id is an integer, else byte order.
#ifndef VORN_PIPELINE_LINK_ID_ORDER_H
#define VORN_PIPELINE_LINK_ID_ORDER_H

#include <string>
#include <vector>

namespace vorn::pipeline {

class IdOrder {
 public:
  // Every id the order will compare.
  explicit IdOrder(const std::vector<const std::string *> &ids);

  bool less(const std::string &id, const std::string &other) const;
  bool numeric() const { return numeric_; }

 private:
  bool numeric_ = true;
};

// "-12", "007": an optional minus, then digits only.
bool isInteger(const std::string &id);

}  // namespace vorn::pipeline

#endif
