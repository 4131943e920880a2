// Building the standardizer's line and the pass-through block of a record.
#include "pipeline/link/record_builder.h"

#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// Blanks, and the control characters, which the standardizer reads as blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; }

// Puts value into out at column, cut to width (counted), blanks for line
// breaks and other control characters, so that a record stays one line.
void place(std::string &out, const std::string &value, int column, int width, long &cut) {
  size_t length = value.size();
  if (length > static_cast<size_t>(width)) {
    length = static_cast<size_t>(width);
    ++cut;
  }
  for (size_t i = 0; i < length; ++i) out[static_cast<size_t>(column) + i] = isBlank(value[i]) ? ' ' : value[i];
}

// The capital of a Windows-1252 letter.
char upperLetter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u != 0xF7 && u != 0xFF)) return static_cast<char>(u - 0x20);
  if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 0x10);
  return u == 0xFF ? static_cast<char>(0x9F) : c;
}

// Trimmed, blank runs made one, upper-cased (ASCII and the code page's letters).
void normalize(std::string &value) {
  size_t kept = 0;
  for (char c : value) {
    if (isBlank(c)) {
      if (kept == 0 || value[kept - 1] == ' ') continue;
      c = ' ';
    }
    value[kept++] = upperLetter(c);
  }
  if (kept > 0 && value[kept - 1] == ' ') --kept;
  value.resize(kept);
}

}  // namespace

RecordBuilder::RecordBuilder(const DerivedLayout &layout, const RecordFileConfig &file) {
  for (const ColumnSource &source : file.columns) {
    const std::string &key = source.key;
    Target target{0, 0, true};
    bool found = false;
    for (const LayoutProcess &process : layout.processes)
      if (process.name == key) {
        target = {process.column - 1, process.width, false};
        found = true;
      }
    for (const LayoutField &field : layout.fields)
      if (field.passThrough && field.label == key) {
        target = {field.column - 1 - layout.keyLength, field.length, true};
        found = true;
      }
    if (!found) failUsage("the layout has no process or pass-through field '" + key + "'");
    targets_.push_back(target);
  }
  values_.resize(file.columns.size());
  lineLength_ = layout.recordLength;
  blockLength_ = layout.caseLength - layout.keyLength;
}

void RecordBuilder::start(SourceRecord &record, std::string id) {
  record.id = std::move(id);
  for (std::string &value : values_) value.clear();
}

void RecordBuilder::startWithId(SourceRecord &record, std::string id, const std::string &source, long line) {
  if (id.empty()) failInput(at(source, line) + "the record has no id: give every record one");
  auto [found, added] = idLines_.emplace(id, line);
  if (!added)
    failInput(at(source, line) + "the id \"" + id + "\" is also the id of the record on line " +
              std::to_string(found->second) + ": ids must be unique in a file");
  start(record, std::move(id));
}

void RecordBuilder::add(size_t k, std::string_view value) {
  if (!values_[k].empty() && !value.empty()) values_[k].push_back(' ');
  values_[k].append(value);
}

void RecordBuilder::finish(SourceRecord &record, SourceCounts &counts) {
  record.line.assign(static_cast<size_t>(lineLength_), ' ');
  record.passBlock.assign(static_cast<size_t>(blockLength_), ' ');
  for (size_t k = 0; k < targets_.size(); ++k) {
    const Target &target = targets_[k];
    if (target.passThrough)
      normalize(values_[k]);
    else  // the standardizer upper-cases ASCII only: "Müller" must read as "MÜLLER"
      for (char &c : values_[k]) c = upperLetter(c);
    place(target.passThrough ? record.passBlock : record.line, values_[k], target.column, target.width,
          counts.cutValues);
  }
}

}  // namespace vorn::pipeline
