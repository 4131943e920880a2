// Reading the configuration of vorn link with toml++.
#include "pipeline/config/link_config.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <toml++/toml.h>

#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// Reading one table of the file, with the file's name and lines for messages.
class ConfigTable {
 public:
  ConfigTable(const std::string &path, const toml::table &table) : path_(path), table_(table) {}

  [[noreturn]] void fail(const toml::node &node, const std::string &why) const {
    failInput(at(path_, static_cast<long>(node.source().begin.line)) + why);
  }
  // Refuses every key that is not one of known.
  void onlyKnown(const std::set<std::string> &known) const {
    for (const auto &[key, value] : table_)
      if (known.count(std::string(key.str())) == 0) fail(value, "unknown setting '" + std::string(key.str()) + "'");
  }
  const toml::node *find(const char *key) const { return table_.get(key); }

  std::string text(const char *key, bool required) const {
    const toml::node *node = find(key);
    if (node == nullptr) {
      if (required) failInput(path_ + ": the setting '" + key + "' is missing");
      return std::string();
    }
    if (!node->is_string() || node->as_string()->get().empty()) fail(*node, std::string("'") + key + "' must be a text");
    return node->as_string()->get();
  }
  std::string path(const char *key, bool required) const {
    std::string value = text(key, required);
    return value.empty() ? value : inFolder(folderOf(path_), value);
  }
  // A path, or "-" for standard input.
  std::string inputPath(const char *key) const {
    return text(key, true) == "-" ? "-" : path(key, true);
  }
  double number(const char *key, double low, double high, double otherwise) const {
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
  bool flag(const char *key) const {
    const toml::node *node = find(key);
    if (node == nullptr) return false;
    if (!node->is_boolean()) fail(*node, std::string("'") + key + "' must be true or false");
    return node->as_boolean()->get();
  }
  char letter(const char *key, const std::string &allowed, char otherwise) const {
    std::string value = text(key, false);
    if (value.empty()) return otherwise;
    if (value.size() != 1 || allowed.find(static_cast<char>(std::toupper(value[0]))) == std::string::npos)
      fail(*find(key), std::string("'") + key + "' must be one of the letters " + allowed);
    return static_cast<char>(std::toupper(value[0]));
  }

 private:
  const std::string &path_;
  const toml::table &table_;
};

KeyDefinition readKey(const ConfigTable &block, const toml::table &table) {
  const toml::node *node = block.find("key");
  if (node == nullptr) block.fail(table, "the block has no 'key'");
  const toml::array *parts = node->as_array();
  if (parts == nullptr || parts->empty()) block.fail(*node, "'key' must be a list of key parts");
  KeyDefinition key;
  for (const toml::node &part : *parts) {
    if (!part.is_string()) block.fail(part, "a key part must be a text");
    try {
      key.push_back(parseKeyPart(part.as_string()->get()));
    } catch (const std::invalid_argument &error) {
      block.fail(part, error.what());
    }
  }
  return key;
}

BlockingKey readBlock(const std::string &path, const toml::table &table) {
  ConfigTable block(path, table);
  block.onlyKnown({"index", "key", "type", "length", "fuzzy"});
  BlockingKey key;
  key.index = block.text("index", true);
  key.key = readKey(block, table);
  key.line = static_cast<long>(block.find("key")->source().begin.line);
  key.keyType = block.letter("type", "SRZ", 'R');
  key.keyLength = block.letter("length", "SL", 'S');
  key.fuzzy = block.flag("fuzzy");
  return key;
}

void readBlocks(const std::string &path, const toml::table &file, LinkConfig &config) {
  const toml::node *node = file.get("block");
  const toml::array *blocks = node == nullptr ? nullptr : node->as_array();
  if (blocks == nullptr || blocks->empty())
    failInput(path + ": no blocking key: add a [[block]] table with an index and a key");
  std::set<std::string> indexes;
  for (const toml::node &block : *blocks) {
    if (!block.is_table()) ConfigTable(path, file).fail(block, "'block' must be written [[block]]");
    config.blocks.push_back(readBlock(path, *block.as_table()));
    if (!indexes.insert(upperCase(config.blocks.back().index)).second)
      ConfigTable(path, file).fail(block, "another block has the index " + config.blocks.back().index);
  }
}

}  // namespace

LinkConfig readLinkConfig(const std::string &path) {
  toml::table file;
  try {
    file = toml::parse_file(path);
  } catch (const toml::parse_error &error) {
    failInput(at(path, static_cast<long>(error.source().begin.line)) + std::string(error.description()));
  }
  ConfigTable top(path, file);
  top.onlyKnown({"spec", "dictionary", "rules", "catalogue", "input", "reference", "output", "truth", "cutoff",
                 "max_candidates", "fuzzy_threshold", "block"});
  LinkConfig config;
  config.path = path;
  config.spec = top.path("spec", true);
  config.dictionary = top.path("dictionary", true);
  config.rules = top.path("rules", true);
  config.catalogue = top.path("catalogue", true);
  config.input = top.inputPath("input");
  config.reference = top.inputPath("reference");
  if (config.input == "-" && config.reference == "-")
    failUsage(at(path, static_cast<long>(top.find("reference")->source().begin.line)) +
              "the input and the reference cannot both be standard input ('-')");
  config.output = top.path("output", false);
  config.truth = top.path("truth", false);
  config.hasCutoff = top.find("cutoff") != nullptr;
  config.cutoff = static_cast<float>(top.number("cutoff", 0, 32767, 0));
  config.maxCandidates = static_cast<long>(top.number("max_candidates", 1, 32767, 32767));
  config.fuzzyThreshold = static_cast<float>(top.number("fuzzy_threshold", 0, 900, 0));
  readBlocks(path, file, config);
  return config;
}

}  // namespace vorn::pipeline
