// A query for the records that have any of some keys, each key in a
// sequence of its own, as a record's blocking keys find its candidates. It
// goes to the library as a program of keys (VORN_dbParseKeys): the keys
// are neither quoted nor parsed.
#ifndef VORN_PIPELINE_INDEX_KEY_QUERY_H
#define VORN_PIPELINE_INDEX_KEY_QUERY_H

#include <string>
#include <vector>

#include "vorn/index.h"

namespace vorn::pipeline {

class KeyQuery {
 public:
  // Adds key, looked up in index (named name); a fuzzy key also finds the
  // stored keys that resemble it.
  void add(VORN_Index *index, const std::string &name, const std::string &key, bool fuzzy);
  bool empty() const { return keys_.empty(); }
  // The program: the keys ORed in the order added. It points into the
  // query, which must not change while it is in use.
  std::vector<VORN_QueryItem> program() const;
  // The query as the text of the query language, for messages.
  std::string text() const;

 private:
  struct Key {
    VORN_Index *index;
    std::string name;
    std::string text;
    char flag;
  };
  std::vector<Key> keys_;
};

}  // namespace vorn::pipeline

#endif
