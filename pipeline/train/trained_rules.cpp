// Finding the statements of a rules text as the library splits its lines
// (operands between blanks and tabs, a semicolon starting a comment), and
// replacing the trained numbers in them.
#include "pipeline/train/trained_rules.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pipeline/files/run_folder.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/keys/match_keys.h"
#include "pipeline/match/matcher.h"

namespace vorn::pipeline {
namespace {

// The longest line the library reads as one.
constexpr size_t kLongestLine = 253;

// Keeps what follows the last line break as a line, even when empty, so that joined gives back the
// very same text: "A\nB\n" becomes "A", "B" and "". There is therefore at least one line, even for
// an empty text.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines(1);
  for (char c : text)
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  return lines;
}

// Line breaks go between lines only, which makes this the exact inverse of linesOf.
std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (size_t l = 0; l < lines.size(); ++l) text += (l == 0 ? "" : "\n") + lines[l];
  return text;
}

// A carriage return ends an operand as a blank does, so files with Windows line ends do not carry
// it into the last number.
bool endsOperand(char c) { return c == ' ' || c == '\t' || c == ';' || c == '\r'; }

// Gives positions instead of text, so that a number can be replaced where it stands: " CUTOFF 12
// ;x" gives 6 characters at 1 and 2 characters at 8.
std::vector<RulesOperand> operandsOf(const std::string &line) {
  std::vector<RulesOperand> operands;
  size_t i = 0;
  while (i < line.size() && line[i] != ';' && line[i] != '\r') {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < line.size() && !endsOperand(line[i])) ++i;
    operands.push_back({start, i - start});
  }
  return operands;
}

// How many operands stand between a MATCH's type and its m: the type is
// known by the keyword it starts with.
size_t operandsBeforeM(const std::string &type) {
  struct Layout {
    const char *prefix;
    size_t before;
  };
  // No prefix here begins another, so the order of the entries does not matter. A new type with
  // other than two operands before its m needs an entry, or its numbers would be looked for in the
  // wrong place.
  static const Layout kLayouts[] = {{"CHAR", 2},  {"LR_", 3},    {"INTERVAL_", 3}, {"D_INT", 5},
                                    {"DOUBLE", 5}, {"ARRAY", 4}, {"DISTANCE", 4},  {"INT_TO_INT", 4}};
  for (const Layout &layout : kLayouts)
    if (type.starts_with(layout.prefix)) return layout.before;
  return 2;
}

bool isStatement(const std::string &line, const RulesOperand &operand, const char *keyword) {
  return strcasecmp(line.substr(operand.at, operand.length).c_str(), keyword) == 0;
}

std::string operandText(const std::string &line, const RulesOperand &operand) {
  return line.substr(operand.at, operand.length);
}

void addMatch(const std::string &path, size_t l, const std::string &line, const std::vector<RulesOperand> &operands,
              RulesStatements &statements) {
  // Operand 0 is the statement and 1 the type, hence the 2: after CHAR, with two operands between,
  // m is operand 4 and u operand 5. A statement without a type gets an index past its end, which
  // the next test refuses together with a missing m or u.
  size_t m = operands.size() > 1 ? 2 + operandsBeforeM(operandText(line, operands[1])) : operands.size();
  if (m + 1 >= operands.size())
    failInput(at(path, static_cast<long>(l + 1)) + "its m and u cannot be found in the statement");
  statements.matches.push_back({l, operands[m], operands[m + 1]});
}

// Absolute up to 1 and relative above, so a large cutoff is allowed a proportionally larger
// difference.
bool near(double read, double value) { return std::fabs(read - value) <= 1e-5 * std::fmax(1, std::fabs(value)); }

}  // namespace

// Matches are collected in the order of the text, which callers pair by position with the trained
// values. Of several CUTOFF or MISSING_WEIGHT lines the last one counts, as each overwrites the
// one before.
RulesStatements scanRules(const std::string &path, const std::string &text) {
  RulesStatements statements;
  std::vector<std::string> lines = linesOf(text);
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string &line = lines[l];
    std::vector<RulesOperand> operands = operandsOf(line);
    if (operands.empty()) continue;
    if (isStatement(line, operands[0], "MATCH") || isStatement(line, operands[0], "RMATCH")) {
      addMatch(path, l, line, operands, statements);
    } else if (isStatement(line, operands[0], "CUTOFF") && operands.size() == 2) {
      statements.cutoffLine = static_cast<long>(l);
      statements.cutoff = operands[1];
    } else if (isStatement(line, operands[0], "MISSING_WEIGHT") && operands.size() == 2) {
      statements.missingHalf = !isStatement(line, operands[1], "NEUTRAL");
    }
  }
  return statements;
}

std::string rulesNumber(double value) {
  // The decimals grow with the zeros after the point, to keep six significant digits without an
  // exponent: 0.00123456789 has floor(log10) -3, so 8 decimals and "0.00123457". The value must be
  // above 0, as the logarithm of 0 is not finite.
  int decimals = std::max(6, 5 - static_cast<int>(std::floor(std::log10(value))));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string number = text;
  while (number.back() == '0') number.pop_back();
  // Stripping zeros can leave a bare point, so 1 goes from "1.000000" through "1." to "1.0".
  if (number.back() == '.') number += '0';
  return number;
}

// Besides making the text, this sets values to the numbers as written, so it must run before
// checkTrainedRules, which compares against them.
std::string trainedRulesText(const std::string &path, const std::string &text, TrainedValues &values) {
  RulesStatements statements = scanRules(path, text);
  // Statements and values are paired by position, so a different count would put numbers into the
  // wrong statements.
  if (statements.matches.size() != values.m.size())
    failInput(path + ": " + std::to_string(statements.matches.size()) + " MATCH statements found in its text, " +
              std::to_string(values.m.size()) + " loaded; nothing was written");
  std::vector<std::string> lines = linesOf(text);
  std::vector<size_t> changed;
  for (size_t c = 0; c < statements.matches.size(); ++c) {
    const RulesStatements::Probabilities &match = statements.matches[c];
    std::string m = rulesNumber(values.m[c]);
    std::string u = rulesNumber(values.u[c]);
    if (std::stod(u) > std::stod(m)) u = m;
    values.m[c] = std::stod(m);
    values.u[c] = std::stod(u);
    // u stands after m on the line and is replaced first. Writing "0.923457" over "0.9" first
    // would move u five characters to the right and make its stored position wrong.
    lines[match.line].replace(match.u.at, match.u.length, u);
    lines[match.line].replace(match.m.at, match.m.length, m);
    changed.push_back(match.line);
  }
  values.cutoff = std::max(values.cutoff, 0);
  std::string cutoff = std::to_string(values.cutoff);
  if (statements.cutoffLine < 0) {
    // A text that ends in a line break has an empty last line, which the CUTOFF takes; otherwise
    // it gets a new line. The empty line added after it ends the text with a line break.
    if (!lines.back().empty()) lines.emplace_back();
    lines.back() = "CUTOFF " + cutoff;
    lines.emplace_back();
  } else {
    size_t line = static_cast<size_t>(statements.cutoffLine);
    lines[line].replace(statements.cutoff.at, statements.cutoff.length, cutoff);
    changed.push_back(line);
  }
  // Only lines whose numbers were replaced can have grown. The length counts the whole line,
  // comment included.
  for (size_t line : changed)
    if (lines[line].size() > kLongestLine)
      failInput(at(path, static_cast<long>(line + 1)) + "with the trained numbers the line would be longer than " +
                std::to_string(kLongestLine) + " characters, which the rules language reads as one line; shorten "
                "its comment; nothing was written");
  return joined(lines);
}

// The text goes to a file in a run folder because the matcher loads its rules from a file.
// Messages still name path, the file the user knows.
void checkTrainedRules(const LinkConfig &config, const std::string &path, const std::string &text,
                       const TrainedValues &values) {
  RunFolder folder("train");
  std::string written = folder.file("trained.rules");
  writeFile(written, text);
  std::string dictName = dictionaryNameOf(config.dictionary);
  MatchKeys keys;
  // The dictionary is loaded before the matcher is made from the keys' context and the same
  // dictionary name.
  keys.loadDictionary(dictName, config.dictionary);
  std::vector<Definition> definitions;
  float cutoff = -1;
  try {
    Matcher matcher(keys.context(), written, dictName);
    // Definitions and cutoff are copied out because the matcher ends with the try block, while the
    // comparison comes after it.
    definitions = matcher.definitions();
    cutoff = matcher.cutoff();
  } catch (const Error &error) {
    failInput(path + ": the trained rules do not load (" + error.what() + "); nothing was written");
  }
  // Equal counts are required before the loop, which indexes the values by definition.
  bool same = definitions.size() == values.m.size() && near(cutoff, values.cutoff);
  for (size_t c = 0; same && c < definitions.size(); ++c)
    same = near(definitions[c].m, values.m[c]) && near(definitions[c].u, values.u[c]);
  if (!same) failInput(path + ": the trained rules do not load with the trained values; nothing was written");
}

}  // namespace vorn::pipeline
