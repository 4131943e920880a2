// Reading the configuration of vorn link with toml++.
#include "pipeline/config/link_config.h"

#include <set>

#include "pipeline/config/config_table.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// Turns the TOML file of vorn link into a LinkConfig and stops at the first fault found.
// readLinkConfig refuses unknown keys, fills the paths, inputs and numbers, and then calls
// readBlocks, which makes a BlockingKey of each [[block]] table through readBlock and readKey. The
// parsed table lives in readLinkConfig for that whole time, because the ConfigTable objects made
// along the way only refer to it.
KeyDefinition readKey(const ConfigTable &block, const toml::table &table) {
  const toml::node *node = block.find("key");
  if (node == nullptr) block.fail(table, "the block has no 'key'");
  const toml::array *parts = node->as_array();
  if (parts == nullptr || parts->empty()) block.fail(*node, "'key' must be a list of key parts");
  KeyDefinition key;
  for (const toml::node &part : *parts) {
    if (!part.is_string()) block.fail(part, "a key part must be a text");
    try {
      // parseKeyPart gets only the text, so its exception is caught here, where the node can add
      // the line to the message.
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
  // find cannot give null, since readKey has refused a block without 'key'.
  key.line = static_cast<long>(block.find("key")->source().begin.line);
  key.keyType = block.letter("type", "SRZ", 'R');
  key.keyLength = block.letter("length", "SL", 'S');
  key.fuzzy = block.flag("fuzzy");
  return key;
}

void readBlocks(const std::string &path, const toml::table &file, LinkConfig &config) {
  const toml::node *node = file.get("block");
  // A single [block] table is no array, so it ends in the same message as a missing one.
  const toml::array *blocks = node == nullptr ? nullptr : node->as_array();
  if (blocks == nullptr || blocks->empty())
    failInput(path + ": no blocking key: add a [[block]] table with an index and a key");
  std::set<std::string> indexes;
  for (const toml::node &block : *blocks) {
    if (!block.is_table()) ConfigTable(path, file).fail(block, "'block' must be written [[block]]");
    config.blocks.push_back(readBlock(path, *block.as_table()));
    // Indexes are compared through upperCase, so "Name" and "NAME" clash, though the config keeps
    // the spelling written.
    if (!indexes.insert(upperCase(config.blocks.back().index)).second)
      ConfigTable(path, file).fail(block, "another block has the index " + config.blocks.back().index);
  }
}

}  // namespace

LinkConfig readLinkConfig(const std::string &path) {
  toml::table file = parseConfigFile(path);
  ConfigTable top(path, file);
  top.onlyKnown({"spec", "dictionary", "rules", "catalogue", "input", "reference", "output", "truth", "cutoff",
                 "max_candidates", "fuzzy_threshold", "max_block", "block"});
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
  // Kept apart from the number, as 0 is both the default and a cutoff that may be written.
  config.hasCutoff = top.find("cutoff") != nullptr;
  config.cutoff = static_cast<float>(top.number("cutoff", 0, 32767, 0));
  config.maxCandidates = static_cast<long>(top.number("max_candidates", 1, 32767, 32767));
  config.fuzzyThreshold = static_cast<float>(top.number("fuzzy_threshold", 0, 900, 0));
  // 0 lies below the range: no limit is had by leaving the key out, and writing 0 is refused. A
  // fraction is cut off, 10.7 giving 10.
  config.maxBlock = static_cast<long>(top.number("max_block", 1, 1e9, 0));
  readBlocks(path, file, config);
  return config;
}

}  // namespace vorn::pipeline
