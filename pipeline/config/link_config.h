// The configuration of vorn link: a small TOML file that names the
// specification, the case dictionary, the rules, the catalogue, the two
// files and the blocking keys. Paths in it are taken from its folder.
#ifndef VORN_PIPELINE_CONFIG_LINK_CONFIG_H
#define VORN_PIPELINE_CONFIG_LINK_CONFIG_H

#include <string>
#include <vector>

#include "pipeline/keys/key_definition.h"

namespace vorn::pipeline {

// One blocking key: an index sequence of the catalogue and the key that
// both files' records get in it.
struct BlockingKey {
  std::string index;
  KeyDefinition key;
  char keyType = 'R';
  char keyLength = 'S';
  bool fuzzy = false;  // queried as a fuzzy term: stored keys that resemble it count too
  long line = 0;       // of the key in the configuration
};

struct LinkConfig {
  std::string path;
  std::string spec;
  std::string dictionary;  // describes a record's key string followed by the record
  std::string rules;
  std::string catalogue;
  std::string input;       // "-": standard input
  std::string reference;   // "-": standard input (not both)
  std::string output;      // empty: standard output
  std::string truth;       // empty: none
  bool hasCutoff = false;  // the configuration's cutoff replaces the rules' CUTOFF
  float cutoff = 0;
  long maxCandidates = 32767;
  float fuzzyThreshold = 0;  // 0: the library's default
  long maxBlock = 0;         // a key whose block has more records is skipped; 0: no limit
  std::vector<BlockingKey> blocks;
};

// Reads and checks the file; a fault gives its line.
LinkConfig readLinkConfig(const std::string &path);

}  // namespace vorn::pipeline

#endif
