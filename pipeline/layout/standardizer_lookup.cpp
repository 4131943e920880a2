// Looking for standardizer folders and reading their dictionaries.
#include "pipeline/layout/standardizer_lookup.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

namespace fs = std::filesystem;

// Resolves the text that names a standardizer into a folder, its dictionary fields and its list
// lines. findStandardizer takes text that looks like a path straight to folderOfPath, and tries
// other text as a name against each folder of standardizerSearchPath. Either way standardizerAt
// loads the match, so both routes give the same kind of result. File tests take an error code, so
// a folder that is absent or unreadable counts as no match, while a bad dictionary stops the run
// through failInput.
constexpr const char *kShareFolder = "share/vorn/standardizers";

bool isStandardizerFolder(const fs::path &folder) {
  std::string name = folder.filename().string();
  std::error_code error;
  for (const char *extension : {".pat", ".cls", ".dct"})
    if (!fs::is_regular_file(folder / (name + extension), error)) return false;
  return true;
}

// Gathers the names for the error text. The set sorts them and drops a name found in two search
// folders, and a folder that cannot be opened yields no entries.
std::string knownStandardizers() {
  std::set<std::string> names;
  for (const std::string &folder : standardizerSearchPath()) {
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error))
      if (isStandardizerFolder(entry.path())) names.insert(entry.path().filename().string());
  }
  std::string text;
  for (const std::string &name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

std::vector<std::string> listLinesOf(const fs::path &specPath) {
  std::vector<std::string> lines;
  std::error_code error;
  // The .stn file is optional, so its absence gives an empty list and no failure.
  if (!fs::is_regular_file(specPath, error)) return lines;
  LineReader reader(specPath.string());
  std::string line;
  while (reader.next(line)) {
    // Nine characters are enough for the longer word, STRIPLIST. Only this copy is upper-cased, so
    // the keyword matches in any case while the kept line retains its own.
    std::string word = upperCase(trim(line).substr(0, 9));
    if (word.rfind("SEPLIST", 0) == 0 || word.rfind("STRIPLIST", 0) == 0) lines.push_back(trim(line));
  }
  return lines;
}

StandardizerFolder standardizerAt(const fs::path &folder) {
  StandardizerFolder found;
  // Made absolute and normalized first, because the name is taken from the last path component and
  // then builds the file names: "../NAME" from /a/b becomes /a/NAME.
  found.folder = fs::absolute(folder).lexically_normal().string();
  found.name = fs::path(found.folder).filename().string();
  found.fields = readDictionaryFields(found.folder + "/" + found.name + ".dct");
  found.listLines = listLinesOf(fs::path(found.folder) / (found.name + ".stn"));
  return found;
}

// A path names the folder, or "dir/NAME" names NAME's files in dir.
std::optional<fs::path> folderOfPath(const fs::path &path) {
  if (isStandardizerFolder(path)) return path;
  std::error_code error;
  // Accepts the files' common stem, as in lib/ADDR/ADDR for lib/ADDR/ADDR.pat. The parent must
  // bear the same name, since standardizerAt derives the file names from the folder.
  if (fs::is_regular_file(path.string() + ".pat", error) && fs::is_regular_file(path.string() + ".dct", error) &&
      fs::is_regular_file(path.string() + ".cls", error) && path.parent_path().filename() == path.filename())
    return path.parent_path();
  return std::nullopt;
}

}  // namespace

std::vector<std::string> standardizerSearchPath() {
  std::vector<std::string> folders;
  if (const char *listed = std::getenv("VORN_STANDARDIZERS")) {
    std::stringstream list(listed);
    std::string folder;
    while (std::getline(list, folder, ':'))
      if (!folder.empty()) folders.push_back(folder);
  }
  std::error_code error;
  // The link leads to the running binary, so /opt/v/bin/vorn gives
  // /opt/v/share/vorn/standardizers. If it cannot be read, this entry is left out.
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back((program.parent_path().parent_path() / kShareFolder).string());
  folders.push_back(VORN_INSTALLED_STANDARDIZERS);
  folders.push_back(VORN_STAGED_STANDARDIZERS);
  return folders;
}

StandardizerFolder findStandardizer(const std::string &text, const std::string &folder, const std::string &where) {
  // A bare NAME is looked up on the search path even if a folder of that name lies in the given
  // folder; ./NAME selects that one.
  if (text.find('/') != std::string::npos || text[0] == '.') {
    fs::path path = inFolder(folder, text);
    std::optional<fs::path> found = folderOfPath(path);
    if (!found)
      failInput(where + "the standardizer '" + text + "' (" + path.string() +
                ") is no folder NAME holding NAME.pat, NAME.cls and NAME.dct");
    return standardizerAt(*found);
  }
  // The first match wins, so an earlier folder hides a standardizer of the same name in a later
  // one.
  for (const std::string &searched : standardizerSearchPath())
    if (isStandardizerFolder(fs::path(searched) / text)) return standardizerAt(fs::path(searched) / text);
  failInput(where + "no standardizer is named '" + text + "'; the installed ones are " + knownStandardizers() +
            " (or give a path to a folder, or set VORN_STANDARDIZERS)");
}

std::vector<DictionaryField> readDictionaryFields(const std::string &path) {
  std::vector<DictionaryField> fields;
  LineReader reader(path);
  std::string line;
  while (reader.next(line)) {
    // Text from a semicolon on is dropped; without one, find gives npos and the whole line stays.
    std::string data = trim(line.substr(0, line.find(';')));
    if (data.empty() || data[0] == '\\') continue;
    std::istringstream words(data);
    DictionaryField field;
    // "Street C 25 X ; note" gives STREET, C, 25 and X. Words after the fourth are ignored, and a
    // length below 1 is refused.
    if (!(words >> field.name >> field.type >> field.length >> field.missing) || field.length < 1)
      failInput(at(path, reader.lineNumber()) + "a dictionary line is a field name, a type, a length and a missing-value type");
    field.name = upperCase(field.name);
    fields.push_back(field);
  }
  if (fields.empty()) failInput(path + ": the dictionary has no fields");
  return fields;
}

}  // namespace vorn::pipeline
