// Replacing the trained values in the configuration's text line by line,
// with toml++ to find the lines and to write the file anew when a line
// does not hold its value plainly.
#include "pipeline/train/trained_config.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <toml++/toml.h>

#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// The node belongs to the parsed table, so a replacement is good only while that table lives and
// is not changed.
struct Replacement {
  const toml::node *node;  // null: the key is not there yet
  const char *key;
  std::string value;
};

// Line n of the parser is element n - 1 here. The line break is dropped, but a carriage return
// before it stays part of the line.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Each line gets a line break, the last one too, so the text ends in one even when the text read
// did not.
std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

// Replaces the number after "key =" on line; false when it is not there.
bool replaceOnLine(std::string &line, const char *key, const std::string &value) {
  // The key must follow the line's start, a blank, a brace or a comma, so "m" is not found inside
  // a longer name ending in m. Only the second group, the number, is replaced: "m = 0.9  # names"
  // with 0.95 becomes "m = 0.95  # names", and an inline table keeps its other entries.
  std::regex pattern(std::string("(^|[\\s{,])") + key + "\\s*=\\s*([-+]?[0-9][0-9_.eE+-]*)");
  std::smatch found;
  if (!std::regex_search(line, found, pattern)) return false;
  line.replace(static_cast<size_t>(found.position(2)), static_cast<size_t>(found.length(2)), value);
  return true;
}

// The pointers lead into file, so it must outlive them. Without a compare array the list is empty.
std::vector<toml::table *> comparisonsOf(toml::table &file) {
  std::vector<toml::table *> tables;
  if (toml::array *list = file["compare"].as_array())
    for (toml::node &item : *list)
      if (toml::table *table = item.as_table()) tables.push_back(table);
  return tables;
}

std::vector<Replacement> replacementsOf(toml::table &file, const TrainedValues &values) {
  std::vector<Replacement> replacements;
  std::vector<toml::table *> comparisons = comparisonsOf(file);
  // Values belong to comparisons by position alone. The loop stops at the shorter list, and
  // checkValues later refuses lists of different length.
  for (size_t c = 0; c < comparisons.size() && c < values.m.size(); ++c) {
    replacements.push_back({comparisons[c]->get("m"), "m", configNumber(values.m[c])});
    replacements.push_back({comparisons[c]->get("u"), "u", configNumber(values.u[c])});
  }
  replacements.push_back({file.get("cutoff"), "cutoff", std::to_string(values.cutoff)});
  replacements.push_back({file.get("match_share"), "match_share", configNumber(values.matchShare)});
  return replacements;
}

// The text with the values replaced in their lines and match_share added
// after the cutoff; empty when a value is not plainly on its line.
std::string replacedText(const std::string &text, toml::table &file, const TrainedValues &values) {
  std::vector<std::string> lines = linesOf(text);
  for (const Replacement &replacement : replacementsOf(file, values)) {
    // A key that is not there has no line to edit; match_share gets a line of its own below.
    if (replacement.node == nullptr) continue;
    // toml++ counts lines from 1 and gives 0 for a node without a source position, hence the test
    // for 0 and the step back by one.
    size_t line = replacement.node->source().begin.line;
    if (line == 0 || line > lines.size() || !replaceOnLine(lines[line - 1], replacement.key, replacement.value))
      return std::string();
  }
  if (file.get("match_share") == nullptr) {
    size_t after = file.get("cutoff")->source().begin.line;
    lines.insert(lines.begin() + static_cast<long>(after),
                 "match_share = " + configNumber(values.matchShare) + "  # the share of true pairs among the candidates");
  }
  return joined(lines);
}

// Works on its own copy of the table, so the caller's stays as parsed. The formatter writes values
// only, which is why comments are lost. The header gets a single "# " and so must be one line.
std::string rewrittenText(toml::table file, const TrainedValues &values, const std::string &header) {
  std::vector<toml::table *> comparisons = comparisonsOf(file);
  for (size_t c = 0; c < comparisons.size() && c < values.m.size(); ++c) {
    comparisons[c]->insert_or_assign("m", values.m[c]);
    comparisons[c]->insert_or_assign("u", values.u[c]);
  }
  file.insert_or_assign("cutoff", values.cutoff);
  file.insert_or_assign("match_share", values.matchShare);
  std::ostringstream text;
  text << "# " << header << "\n\n" << toml::toml_formatter(file) << "\n";
  return text.str();
}

// A missing key or one that holds no number is not near anything. An integer reads as a double, as
// the cutoff does. Up to 1 the tolerance is absolute, above that relative.
bool near(const toml::node *node, double value) {
  std::optional<double> read = node != nullptr ? node->value<double>() : std::nullopt;
  return read && std::fabs(*read - value) <= 1e-6 * std::fmax(1, std::fabs(value));
}

void checkValues(const std::string &path, const std::string &text, const TrainedValues &values) {
  toml::table file;
  try {
    file = toml::parse(text, path);
  } catch (const toml::parse_error &error) {
    failInput(path + ": the trained configuration does not read back: " + std::string(error.description()));
  }
  // The values are compared as configNumber rounds them. A file written anew holds them unrounded,
  // and the difference, at most 0.0000005 for a value below 1, is within the tolerance of near.
  bool same = near(file.get("cutoff"), values.cutoff) && near(file.get("match_share"), std::stod(configNumber(values.matchShare)));
  std::vector<toml::table *> comparisons = comparisonsOf(file);
  // The counts are compared first, so the loop does not index past the trained values.
  same = same && comparisons.size() == values.m.size();
  for (size_t c = 0; same && c < comparisons.size(); ++c)
    same = near(comparisons[c]->get("m"), std::stod(configNumber(values.m[c]))) &&
           near(comparisons[c]->get("u"), std::stod(configNumber(values.u[c])));
  if (!same) failInput(path + ": the trained configuration does not read back with the trained values; nothing was written");
}

}  // namespace

// Six significant digits, with ".0" added to a whole number so that TOML reads it as a float: 1
// gives "1.0", 0.00001234567 gives "1.23457e-05".
std::string configNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  std::string number = text;
  if (number.find_first_of(".e") == std::string::npos) number += ".0";
  return number;
}

std::string trainedConfigText(const std::string &path, const std::string &text, const TrainedValues &values,
                              const std::string &header) {
  toml::table file;
  try {
    file = toml::parse(text, path);
  } catch (const toml::parse_error &error) {
    failInput(path + ": " + std::string(error.description()));
  }
  // The edit in place is tried first because it keeps the comments. If a single value cannot be
  // placed, the whole edit is given up, and the check covers whichever text came out.
  std::string trained = replacedText(text, file, values);
  if (trained.empty()) trained = rewrittenText(file, values, header);
  checkValues(path, trained, values);
  return trained;
}

// Takes ruleM and ruleU, one chance of agreement for each comparison, not the shares by outcome in
// m and u. The order of result.comparisons is kept, since the values are later matched to the file
// by position.
TrainedValues trainedValuesOf(const TrainResult &result) {
  TrainedValues values;
  for (const ComparisonEstimate &estimate : result.comparisons) {
    values.m.push_back(estimate.ruleM);
    values.u.push_back(estimate.ruleU);
  }
  values.cutoff = std::max(result.cutoff, 0);
  values.matchShare = result.share;
  return values;
}

std::string trainedConfigOf(const std::string &path, const std::string &text, const TrainResult &result) {
  return trainedConfigText(path, text, trainedValuesOf(result),
                           "Trained by vorn train from " + path + " (its comments could not be kept)");
}

}  // namespace vorn::pipeline
