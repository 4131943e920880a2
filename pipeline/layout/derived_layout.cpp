// Deriving the layout from the configuration and the standardizers.
#include "pipeline/layout/derived_layout.h"

#include <set>

#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// Works out where everything stands before a run: processes get their columns in the built record,
// their dictionary fields and the pass-through fields get columns in the case record, and
// comparisons and blocks are then tied to those fields. The steps fill one DerivedLayout and must
// run in that order, since each looks up what earlier ones added. Field positions are indexes into
// the layout's field list, so that list must keep its order afterwards. Mistakes in the
// configuration end in failInput, mostly with the line they come from.
constexpr int kLongestRecord = 1024;
constexpr const char *kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// name when no field has it yet, else the first free name that keeps its
// first character, else any free one.
std::string uniqueName(const std::string &name, std::set<std::string> &taken) {
  // The insert both tests and claims the name. If "FN" is taken, "FA", "FB" and so on are tried,
  // and after those the pairs from "AA" on.
  if (taken.insert(name).second) return name;
  for (const char *second = kNameCharacters; *second != '\0'; ++second) {
    std::string other = name.substr(0, 1) + *second;
    if (taken.insert(other).second) return other;
  }
  for (const char *first = kNameCharacters; *first != '\0'; ++first)
    for (const char *second = kNameCharacters; *second != '\0'; ++second)
      if (taken.insert(std::string(1, *first) + *second).second) return std::string(1, *first) + *second;
  failInput("the case dictionary has more fields than two-character names");
}

void addProcesses(const ColumnConfig &config, DerivedLayout &layout) {
  if (config.standardizers.empty())
    failInput(config.path + ": no standardizer: add [standardizers] with process = \"NAME\" (at most three)");
  std::string folder = folderOf(config.path);
  int column = 1;
  for (const StandardizerChoice &choice : config.standardizers) {
    LayoutProcess process;
    process.name = choice.process;
    process.standardizer = findStandardizer(choice.standardizer, folder, at(config.path, choice.line));
    // The number is that of the process being added, counted from 1, and is also the name of the
    // link to its folder.
    process.filesName = std::to_string(layout.processes.size() + 1) + "/" + process.standardizer.name;
    // The limit of 39 covers the number and the slash too, which leaves 37 for the name when the
    // number has one digit.
    if (process.filesName.size() > 39)
      failInput(at(config.path, choice.line) + "the standardizer name '" + process.standardizer.name +
                "' is longer than 37 characters");
    // Inputs lie side by side at the full process width: the first three start at columns 1, 200
    // and 399, and the record is then 597 characters long.
    process.column = column;
    column += process.width;
    layout.processes.push_back(std::move(process));
  }
  layout.recordLength = column - 1;
}

void addFields(const ColumnConfig &config, DerivedLayout &layout) {
  // One set serves both loops, so names are unique over the whole case dictionary. Standardized
  // fields come first and keep their own names where they can; a pass-through field gives way.
  std::set<std::string> taken;
  int column = 1;
  for (const LayoutProcess &process : layout.processes)
    for (const DictionaryField &field : process.standardizer.fields) {
      layout.fields.push_back({process.name + "." + field.name, uniqueName(field.name, taken), field.type,
                               field.missing, column, field.length, false});
      column += field.length;
    }
  // Taken between the loops, so it covers the standardized fields only. With fields of 10 and 5
  // characters the key length is 15, and a pass-through field of 8 then starts at 16 and makes the
  // case length 23.
  layout.keyLength = column - 1;
  const RecordFileConfig &file = config.dedupe ? config.records : config.input;
  for (const ColumnSource &source : file.columns) {
    // Columns that feed a standardizer are already in the case record through its output fields.
    if (config.isProcess(source.key)) continue;
    int width = config.widthOf(source.key);
    // The name is tried from the key's first two characters, so "city" asks for "CI".
    layout.fields.push_back({source.key, uniqueName(upperCase(source.key.substr(0, 2)), taken), "C", "S", column,
                             width, true});
    column += width;
  }
  layout.caseLength = column - 1;
}

std::string namesThereAre(const DerivedLayout &layout) {
  std::string text;
  for (const LayoutField &field : layout.fields) text += (text.empty() ? "" : ", ") + field.label;
  return text;
}

// PROCESS.FIELD, the bare FIELD of the one process that has it, or a
// pass-through field.
size_t fieldNamed(const DerivedLayout &layout, const std::string &name, long line) {
  // Only the part after the dot is upper-cased: "name.fn" finds "name.FN", but "NAME.fn" does not.
  // A name without a dot is compared with the labels as written.
  std::string wanted = name.find('.') == std::string::npos ? name : name.substr(0, name.find('.') + 1) +
                                                                        upperCase(name.substr(name.find('.') + 1));
  std::vector<size_t> bare;
  for (size_t f = 0; f < layout.fields.size(); ++f) {
    const LayoutField &field = layout.fields[f];
    if (field.label == wanted) return f;
    // Bare matches are collected, not returned, because a later label may match exactly: "zip"
    // finds a pass-through field "zip" even when a standardizer has a field ZIP. They also show
    // whether the bare name is ambiguous.
    if (!field.passThrough && field.label.substr(field.label.find('.') + 1) == upperCase(name)) bare.push_back(f);
  }
  if (bare.size() == 1) return bare[0];
  std::string where = at(layout.configPath, line) + "the field '" + name + "' ";
  if (bare.size() > 1)
    failInput(where + "is in more than one standardizer: write it PROCESS.FIELD (" + layout.fields[bare[0]].label +
              ", " + layout.fields[bare[1]].label + ")");
  failInput(where + "is neither a standardized nor a pass-through field; the fields are " + namesThereAre(layout));
}

void addComparisons(const ColumnConfig &config, DerivedLayout &layout) {
  for (const ComparisonConfig &comparison : config.comparisons) {
    LayoutComparison derived{comparison, comparison.field, 0, 0};
    derived.caseField = fieldNamed(layout, comparison.field, comparison.line);
    // Without a second field, the same field is compared on both sides. With one, the label shows
    // both, as in "first~middle".
    derived.againstField = derived.caseField;
    if (!comparison.against.empty()) {
      derived.againstField = fieldNamed(layout, comparison.against, comparison.line);
      derived.label += "~" + comparison.against;
    }
    layout.comparisons.push_back(derived);
  }
}

void addBlocks(const ColumnConfig &config, DerivedLayout &layout) {
  for (const FieldBlock &block : config.blocks) {
    BlockingKey key;
    key.index = block.index;
    key.keyType = block.keyType;
    key.keyLength = block.keyLength;
    key.fuzzy = block.fuzzy;
    key.line = block.line;
    for (const FieldKeyPart &part : block.key) {
      // A name that is not found ends here with the block's line.
      const LayoutField &field = layout.fields[fieldNamed(layout, part.field, block.line)];
      // A part without a cut has cutLast 0 and passes. A cut to 1-12 of a field of 10 characters
      // is refused here, before a record is read.
      if (part.cutLast > field.length)
        failInput(at(config.path, block.line) + "key part '" + part.text + "': the field " + field.label + " has " +
                  std::to_string(field.length) + " characters");
      KeyPart derived;
      // The part becomes a match-key part under the dictionary's short name, so buildKey can read
      // it from the case record. The text as written is kept for messages.
      derived.source = KeyPart::kMatchKeyField;
      derived.fieldName = field.name;
      derived.cutFirst = part.cutFirst;
      derived.cutLast = part.cutLast;
      derived.text = part.text;
      key.key.push_back(derived);
    }
    layout.blocks.push_back(std::move(key));
  }
}

}  // namespace

// The pointers lead into this layout's own fields, so they hold only while it lives and its fields
// are not added to.
std::vector<const LayoutField *> DerivedLayout::passThrough() const {
  std::vector<const LayoutField *> list;
  for (const LayoutField &field : fields)
    if (field.passThrough) list.push_back(&field);
  return list;
}

DerivedLayout deriveLayout(const ColumnConfig &config) {
  DerivedLayout layout;
  layout.configPath = config.path;
  layout.cutoff = config.cutoff;
  layout.missingHalf = config.missingHalf;
  addProcesses(config, layout);
  // Checked once the processes are placed, as their widths alone make up the record: five of them
  // take 995 characters, six take 1194.
  if (layout.recordLength > kLongestRecord)
    failInput(config.path + ": the standardizers' inputs make a record longer than 1024 characters");
  addFields(config, layout);
  addComparisons(config, layout);
  addBlocks(config, layout);
  return layout;
}

}  // namespace vorn::pipeline
