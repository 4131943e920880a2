// Writing the derived specification, dictionary and rules.
#include "pipeline/layout/layout_texts.h"

#include <cstdio>

#include "pipeline/files/text_files.h"
#include "pipeline/text/library_text.h"

namespace vorn::pipeline {
namespace {

// Renders a finished layout as the text files the library reads, plus a map of the fields for
// people, and cuts single field values out of a case record. The texts depend on each other: the
// order of processes and fields must be the same in the specification and the dictionary, and the
// rules refer to the dictionary by field name and to the candidate by column. Nothing is checked
// or changed here, so the layout must be complete before it is rendered.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Both ends are included: a field of 8 characters at column 16 gives "16-23".
std::string columnsOf(const LayoutField &field) {
  return std::to_string(field.column) + "-" + std::to_string(field.column + field.length - 1);
}

// A rules variable's name: V, the comparison's number and its label's
// letters and digits, at most 32 characters.
std::string variableName(size_t comparison, const std::string &label) {
  // The third comparison, labelled "name.FN", gives "V3_NAMEFN". The number stands in front so
  // that names stay different when two labels are alike or are cut at 32 characters.
  std::string name(1, 'V');
  name += std::to_string(comparison + 1);
  name += '_';
  for (char c : label)
    if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(static_cast<char>(std::toupper(c)));
  return name.substr(0, 32);
}

}  // namespace

std::string specificationText(const DerivedLayout &layout) {
  std::string text = "; The specification vorn derived from " + layout.configPath +
                     ":\n; each process reads its own columns of the record vorn builds, which holds no\n"
                     "; control characters (so no CLEANUPINPUT, which would blank accented letters).\n";
  for (const LayoutProcess &process : layout.processes) {
    text += "STANDARDIZE " + process.name + " (" + std::to_string(process.column) + " " +
            std::to_string(process.width) + ")\n";
    // The standardizer's own lines directly follow its STANDARDIZE line and are copied as they
    // stand.
    for (const std::string &line : process.standardizer.listLines) text += line + "\n";
  }
  for (const LayoutProcess &process : layout.processes)
    text += "PROCESSFILE " + process.name + " " + process.filesName + "  ; " + process.standardizer.folder + "\n";
  text += "TYPE UNIX\nRECORD " + std::to_string(layout.recordLength) + "\nKEYORDER";
  // This order must be the one in which addFields laid out the processes' fields, or the columns
  // of the key string would belong to other fields.
  for (const LayoutProcess &process : layout.processes) text += " " + process.name;
  return text + "\n";
}

std::string dictionaryText(const DerivedLayout &layout) {
  std::string text = "; The case dictionary vorn derived from " + layout.configPath +
                     ":\n; the key string of the processes, then the pass-through fields.\n";
  // Columns appear only in the remark after the semicolon, so a field's place follows from the
  // lengths before it. The lines must therefore keep the order of the layout's fields.
  for (const LayoutField &field : layout.fields)
    text += field.name + " " + field.type + " " + std::to_string(field.length) + " " + field.missing + "  ; " +
            field.label + " " + columnsOf(field) + "\n";
  return text;
}

std::string rulesText(const DerivedLayout &layout) {
  std::string text = "; The rules vorn derived from " + layout.configPath +
                     ":\n; a variable for each compared field of the candidate, one MATCH for each comparison.\n";
  for (size_t c = 0; c < layout.comparisons.size(); ++c) {
    // The variable is the candidate's side, so it takes the columns of the against field; the
    // MATCH line below names the other side by its dictionary field.
    const LayoutField &against = layout.fields[layout.comparisons[c].againstField];
    text += "VAR " + variableName(c, layout.comparisons[c].label) + " " + std::to_string(against.column) + " " +
            std::to_string(against.length) + " " + against.missing + "  ; " + against.label + "\n";
  }
  for (size_t c = 0; c < layout.comparisons.size(); ++c) {
    const LayoutComparison &comparison = layout.comparisons[c];
    // The variable's name is built again from the same number and label as in the first loop,
    // which is what ties the two lines together.
    text += "MATCH " + comparison.config.method + " " + layout.fields[comparison.caseField].name + " " +
            variableName(c, comparison.label) + " " + number(comparison.config.m) + " " + number(comparison.config.u);
    // A method without parameters ends its line after the two probabilities.
    for (double param : comparison.config.params) {
      text += ' ';
      text += number(param);
    }
    text += '\n';
  }
  text += std::string("MISSING_WEIGHT ") + (layout.missingHalf ? "HALF" : "NEUTRAL") + "\n";
  return text + "CUTOFF " + number(layout.cutoff) + "\n";
}

// Gives lines such as "city = CI 16-23", which lead from a configured name to its place in the
// case record.
std::string fieldMapText(const DerivedLayout &layout) {
  std::string text = "; The fields of the configuration: dictionary field, columns of the case record.\n";
  for (const LayoutField &field : layout.fields)
    text += field.label + " = " + field.name + " " + columnsOf(field) + "\n";
  return text;
}

std::string fieldValue(const LayoutField &field, const std::string &record) {
  // A record that ends before the field gives an empty value, and one that ends inside it gives
  // the part there is. The cut comes before the conversion because columns count characters of the
  // record as the library holds it.
  if (static_cast<size_t>(field.column) > record.size()) return std::string();
  return fromLibraryText(trim(record.substr(static_cast<size_t>(field.column - 1), static_cast<size_t>(field.length))));
}

}  // namespace vorn::pipeline
