// The layout vorn derives from a configuration by column names and the
// dictionaries of its standardizers: the record that vorn builds for the
// standardizer (each process reading its own columns), the case record (the
// key string of the processes, then the pass-through fields at their
// widths), the fields of the case dictionary with unique two-character
// names, the comparisons at their columns and the blocking keys over those
// fields.
#ifndef VORN_PIPELINE_LAYOUT_DERIVED_LAYOUT_H
#define VORN_PIPELINE_LAYOUT_DERIVED_LAYOUT_H

#include <string>
#include <vector>

#include "pipeline/config/column_config.h"
#include "pipeline/config/link_config.h"
#include "pipeline/layout/standardizer_lookup.h"

namespace vorn::pipeline {

// The widest input of a process.
constexpr int kProcessWidth = 199;

struct LayoutProcess {
  std::string name;  // the configuration's process name
  StandardizerFolder standardizer;
  std::string filesName;  // the standardizer's files as the specification names them: "1/usname"
  int column = 0;         // first column of its input in the built record, from 1
  int width = kProcessWidth;
};

// A field of the case dictionary.
struct LayoutField {
  std::string label;  // as the configuration names it: "name.FN", "birth"
  std::string name;   // the dictionary's, two characters at most
  std::string type;
  std::string missing;
  int column = 0;  // from 1 in the case record
  int length = 0;
  bool passThrough = false;
};

struct LayoutComparison {
  ComparisonConfig config;
  std::string label;    // FIELD or FIELD~AGAINST
  size_t caseField;     // of fields
  size_t againstField;  // of fields
};

struct DerivedLayout {
  std::string configPath;
  std::vector<LayoutProcess> processes;
  int recordLength = 0;  // of the built record
  int keyLength = 0;     // of the key string
  int caseLength = 0;
  std::vector<LayoutField> fields;  // the key string's, then the pass-through fields
  std::vector<LayoutComparison> comparisons;
  std::vector<BlockingKey> blocks;
  float cutoff = 0;
  bool missingHalf = false;

  // The pass-through fields, in the order of the case record.
  std::vector<const LayoutField *> passThrough() const;
};

// Finds the standardizers and derives the layout; an unknown name is an
// error at its line listing the names there are.
DerivedLayout deriveLayout(const ColumnConfig &config);

}  // namespace vorn::pipeline

#endif
