// The program and the text of a query of keys.
#include "pipeline/index/key_query.h"

namespace vorn::pipeline {

void KeyQuery::add(VORN_Index *index, const std::string &name, const std::string &key, bool fuzzy) {
  // The flag that the query language gives the key written as a quoted term.
  char flag = fuzzy ? '?' : key.find('\\') != std::string::npos ? '\\' : ' ';
  keys_.push_back({index, name, key, flag});
}

std::vector<VORN_QueryItem> KeyQuery::program() const {
  std::vector<VORN_QueryItem> items;
  for (const Key &key : keys_) {
    items.push_back({'K', key.flag, key.index, key.text.c_str()});
    if (items.size() > 1) items.push_back({'/', ' ', nullptr, nullptr});
  }
  return items;
}

std::string KeyQuery::text() const {
  std::string text;
  for (const Key &key : keys_) {
    if (!text.empty()) text += " / ";
    text += key.name + " = \"" + key.text + "\"" + (key.flag == '?' ? "?" : "");
  }
  return text;
}

}  // namespace vorn::pipeline
