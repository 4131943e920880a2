// Reading the keys of a TOML table with toml++.
#include "pipeline/config/config_table.h"

#include <cctype>
#include <cstdio>

#include "pipeline/files/paths.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {

// Wraps one parsed TOML table and hands out its values checked. Getters look a key up with find
// and pass a wrong value to fail, which puts the file's name and the node's line before the reason
// and does not return; choice, path, inputPath and letter build on text. The object holds
// references only, so the path and the table must outlive it. The parse functions at the end make
// the tables and report syntax errors in the same form.
void ConfigTable::fail(const toml::node &node, const std::string &why) const {
  failInput(at(path_, static_cast<long>(node.source().begin.line)) + why);
}

void ConfigTable::onlyKnown(const std::set<std::string> &known) const {
  for (const auto &[key, value] : table_)
    if (known.count(std::string(key.str())) == 0) fail(value, "unknown setting '" + std::string(key.str()) + "'");
}

long ConfigTable::lineOf(const char *key) const {
  const toml::node *node = find(key);
  return static_cast<long>((node != nullptr ? node->source() : table_.source()).begin.line);
}

// Returns an empty string only for a missing optional key, as a key written as "" is refused.
// choice, path and letter rely on this to tell a missing key from a written one.
std::string ConfigTable::text(const char *key, bool required) const {
  const toml::node *node = find(key);
  if (node == nullptr) {
    if (required) failInput(path_ + ": the setting '" + key + "' is missing");
    return std::string();
  }
  if (!node->is_string() || node->as_string()->get().empty()) fail(*node, std::string("'") + key + "' must be a text");
  return node->as_string()->get();
}

std::string ConfigTable::choice(const char *key, const std::vector<std::string> &choices,
                                const std::string &otherwise) const {
  std::string value = text(key, false);
  if (value.empty()) return otherwise;
  std::string listed;
  for (const std::string &one : choices) {
    if (one == value) return value;
    listed += (listed.empty() ? "\"" : ", \"") + one + "\"";
  }
  // find cannot give null here, as a value that is not empty came from that node.
  fail(*find(key), std::string("'") + key + "' must be one of " + listed);
}

std::vector<std::string> ConfigTable::texts(const toml::node &node, const std::string &what) const {
  std::vector<std::string> values;
  if (node.is_string()) values.push_back(node.as_string()->get());
  if (const toml::array *list = node.as_array())
    for (const toml::node &item : *list) {
      if (!item.is_string()) fail(item, what + " must be a text or a list of texts");
      values.push_back(item.as_string()->get());
    }
  // Catches an empty list as well as a value that is neither text nor list, such as a number.
  if (values.empty()) fail(node, what + " must be a text or a list of texts");
  for (const std::string &value : values)
    if (value.empty()) fail(node, what + " must not be empty");
  return values;
}

// With path_ "conf/link.toml", the value "a.csv" becomes "conf/a.csv", while "/a.csv" stays as it
// is.
std::string ConfigTable::path(const char *key, bool required) const {
  std::string value = text(key, required);
  return value.empty() ? value : inFolder(folderOf(path_), value);
}

std::string ConfigTable::inputPath(const char *key) const {
  // The "-" is tested before path sees it, which could turn it into "conf/-".
  return text(key, true) == "-" ? "-" : path(key, true);
}

// Both bounds are allowed. otherwise is returned unchecked, so a caller can pass a value outside
// the range to mark a missing key.
double ConfigTable::number(const char *key, double low, double high, double otherwise) const {
  const toml::node *node = find(key);
  if (node == nullptr) return otherwise;
  std::optional<double> value = node->value<double>();
  if (!value || *value < low || *value > high) {
    char range[64];
    std::snprintf(range, sizeof range, " must be a number from %g to %g", low, high);
    fail(*node, std::string("'") + key + "'" + range);
  }
  return *value;
}

bool ConfigTable::flag(const char *key) const {
  const toml::node *node = find(key);
  if (node == nullptr) return false;
  if (!node->is_boolean()) fail(*node, std::string("'") + key + "' must be true or false");
  return node->as_boolean()->get();
}

char ConfigTable::letter(const char *key, const std::string &allowed, char otherwise) const {
  std::string value = text(key, false);
  if (value.empty()) return otherwise;
  // The value is raised to upper case before the search, so allowed must hold capitals: with
  // "SRZ", 'r' gives 'R'.
  if (value.size() != 1 || allowed.find(static_cast<char>(std::toupper(value[0]))) == std::string::npos)
    fail(*find(key), std::string("'") + key + "' must be one of the letters " + allowed);
  return static_cast<char>(std::toupper(value[0]));
}

namespace {

[[noreturn]] void failParse(const std::string &path, const toml::parse_error &error) {
  failInput(at(path, static_cast<long>(error.source().begin.line)) + std::string(error.description()));
}

}  // namespace

toml::table parseConfigFile(const std::string &path) {
  try {
    return toml::parse_file(path);
  } catch (const toml::parse_error &error) {
    failParse(path, error);
  }
}

toml::table parseConfigText(const std::string &text, const std::string &path) {
  try {
    return toml::parse(text, path);
  } catch (const toml::parse_error &error) {
    failParse(path, error);
  }
}

}  // namespace vorn::pipeline
