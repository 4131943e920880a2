// The comparisons and keys of the two forms, as training sees them.
#include "pipeline/train/train_subject.h"

#include <strings.h>

namespace vorn::pipeline {
namespace {

// A key part on either of the comparison's two fields is enough, so a comparison of fields A and B
// counts as read by a key on B alone. The names must be equal to the letter.
bool readsColumns(const BlockingKey &block, const LayoutComparison &comparison, const DerivedLayout &layout) {
  for (const KeyPart &part : block.key)
    if (part.fieldName == layout.fields[comparison.caseField].name ||
        part.fieldName == layout.fields[comparison.againstField].name)
      return true;
  return false;
}

// One part that may touch the definition settles the answer. Counting a doubtful part as read
// leaves the definition out of that key's run instead of estimating it from pairs chosen by its
// own field. Field names are compared without regard to case.
bool readsDefinition(const BlockingKey &block, const Definition &definition) {
  for (const KeyPart &part : block.key) {
    if (part.source != KeyPart::kMatchKeyField) return true;
    for (const std::string &key : definition.keys)
      if (strcasecmp(part.fieldName.c_str(), key.c_str()) == 0) return true;
  }
  return false;
}

// Joined by single blanks in the order type, keys, variables: type CHAR with key LN and no
// variables gives "CHAR LN".
std::string labelOf(const Definition &definition) {
  std::string label = definition.type;
  for (const std::string &key : definition.keys) label += " " + key;
  for (const std::string &variable : definition.variables) label += " " + variable;
  return label;
}

}  // namespace

TrainSubject columnSubject(const ColumnConfig &config, const DerivedLayout &layout) {
  TrainSubject subject{config.path, {}, {}, {}, {}, config.matchShare, config.missingHalf};
  // One index walks both lists, so the layout must hold its comparisons in the configuration's
  // order and no more of them than it has.
  for (size_t c = 0; c < layout.comparisons.size(); ++c) {
    subject.comparisons.push_back(layout.comparisons[c].label);
    subject.startM.push_back(config.comparisons[c].m);
  }
  for (const BlockingKey &block : layout.blocks) {
    subject.blocks.push_back(block.index);
    // The reference is to the row just added and is filled before the next key adds another, which
    // could move the rows.
    std::vector<bool> &reads = subject.keyReads.emplace_back();
    for (const LayoutComparison &comparison : layout.comparisons) reads.push_back(readsColumns(block, comparison, layout));
  }
  return subject;
}

// The share stays 0 because this form has none to give, and missingHalf comes from the caller.
TrainSubject rulesSubject(const LinkConfig &config, const std::vector<Definition> &definitions, bool missingHalf) {
  TrainSubject subject{config.path, {}, {}, {}, {}, 0, missingHalf};
  for (const Definition &definition : definitions) {
    subject.comparisons.push_back(labelOf(definition));
    subject.startM.push_back(definition.m);
  }
  for (const BlockingKey &block : config.blocks) {
    subject.blocks.push_back(block.index);
    std::vector<bool> &reads = subject.keyReads.emplace_back();
    for (const Definition &definition : definitions) reads.push_back(readsDefinition(block, definition));
  }
  return subject;
}

}  // namespace vorn::pipeline
