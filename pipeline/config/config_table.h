// Reading one table of a TOML configuration, with the file's name and the
// lines of its keys for messages: texts, paths, numbers, flags and letters,
// each checked, and the refusal of keys the table does not know.
#ifndef VORN_PIPELINE_CONFIG_CONFIG_TABLE_H
#define VORN_PIPELINE_CONFIG_CONFIG_TABLE_H

#include <set>
#include <string>
#include <toml++/toml.h>
#include <vector>

namespace vorn::pipeline {

class ConfigTable {
 public:
  ConfigTable(const std::string &path, const toml::table &table) : path_(path), table_(table) {}

  const std::string &path() const { return path_; }
  const toml::table &table() const { return table_; }
  [[noreturn]] void fail(const toml::node &node, const std::string &why) const;
  // Refuses every key that is not one of known.
  void onlyKnown(const std::set<std::string> &known) const;
  const toml::node *find(const char *key) const { return table_.get(key); }
  // The line of key in the file, or of the table when it lacks the key.
  long lineOf(const char *key) const;

  std::string text(const char *key, bool required) const;
  // A text holding one of choices; otherwise when the key is missing.
  std::string choice(const char *key, const std::vector<std::string> &choices, const std::string &otherwise) const;
  // A text or a list of texts.
  std::vector<std::string> texts(const toml::node &node, const std::string &what) const;
  std::string path(const char *key, bool required) const;
  // A path, or "-" for standard input.
  std::string inputPath(const char *key) const;
  double number(const char *key, double low, double high, double otherwise) const;
  bool flag(const char *key) const;
  char letter(const char *key, const std::string &allowed, char otherwise) const;

 private:
  const std::string &path_;
  const toml::table &table_;
};

// Parses the file; a syntax error gives its line.
toml::table parseConfigFile(const std::string &path);
// Parses a configuration's text, which path names in messages.
toml::table parseConfigText(const std::string &text, const std::string &path);

}  // namespace vorn::pipeline

#endif
