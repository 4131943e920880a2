// The files of a derived layout as the library reads them: the
// specification, the case dictionary and the rules; and the map from the
// configuration's field names to the dictionary's fields and columns.
// Each opens with a comment saying what it is.
#ifndef VORN_PIPELINE_LAYOUT_LAYOUT_TEXTS_H
#define VORN_PIPELINE_LAYOUT_LAYOUT_TEXTS_H

#include <string>

#include "pipeline/layout/derived_layout.h"

namespace vorn::pipeline {

std::string specificationText(const DerivedLayout &layout);
std::string dictionaryText(const DerivedLayout &layout);
std::string rulesText(const DerivedLayout &layout);
std::string fieldMapText(const DerivedLayout &layout);

// The value of a field in a case or candidate record, trimmed, in UTF-8.
std::string fieldValue(const LayoutField &field, const std::string &record);

}  // namespace vorn::pipeline

#endif
