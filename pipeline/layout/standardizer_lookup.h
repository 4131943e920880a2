// Finding a standardizer by name or path: a folder holding NAME.pat,
// NAME.cls and NAME.dct (NAME the folder's name), and perhaps NAME.stn,
// whose SEPLIST and STRIPLIST lines the process keeps. A name is looked
// for in the folders of VORN_STANDARDIZERS (a colon list), then in
// share/vorn/standardizers/ of the running program's prefix, of the
// configured install prefix, and of the build tree.
#ifndef VORN_PIPELINE_LAYOUT_STANDARDIZER_LOOKUP_H
#define VORN_PIPELINE_LAYOUT_STANDARDIZER_LOOKUP_H

#include <string>
#include <vector>

namespace vorn::pipeline {

// A field of a match-key dictionary file.
struct DictionaryField {
  std::string name;
  std::string type;
  int length = 0;
  std::string missing;  // the missing-value type
};

struct StandardizerFolder {
  std::string name;
  std::string folder;  // absolute
  std::vector<DictionaryField> fields;
  std::vector<std::string> listLines;  // SEPLIST and STRIPLIST lines of NAME.stn
};

// The folders searched for a standardizer by name, in order.
std::vector<std::string> standardizerSearchPath();

// The standardizer that text names: a path (holding a '/', or starting with
// '.') from folder, else a name on the search path. A name found nowhere is
// an error listing those there are, placed at where.
StandardizerFolder findStandardizer(const std::string &text, const std::string &folder, const std::string &where);

// The fields of a dictionary file.
std::vector<DictionaryField> readDictionaryFields(const std::string &path);

}  // namespace vorn::pipeline

#endif
