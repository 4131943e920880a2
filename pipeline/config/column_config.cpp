// Reading the link configuration by column names with toml++.
#include "pipeline/config/column_config.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "pipeline/config/config_table.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/keys/key_definition.h"

namespace vorn::pipeline {
namespace {

// A TOML table lists its keys by name: put them back in the file's order.
template <typename T>
void sortByLine(std::vector<T> &items) {
  // Items written on one line, as in an inline table, have equal lines; the stable sort leaves
  // those in the order the table listed them. T needs a member named line, so that must be filled
  // before the call.
  std::stable_sort(items.begin(), items.end(), [](const T &a, const T &b) { return a.line < b.line; });
}

// The message in readStandardizers spells this number out as "three"; the two have to change
// together.
constexpr size_t kMaxProcesses = 3;
// isName applies this to the keys of the columns tables as well as to process names, and the
// messages of both callers repeat the 30 in their text.
constexpr size_t kLongestProcessName = 30;
constexpr int kWidestField = 200;

// Keys only the form by file names has, and keys only this form has.
const char *const kFileFormKeys[] = {"spec", "dictionary", "rules", "catalogue"};
// 'input' and 'reference' are left out because columnFormKey counts them only when they are
// tables. Keys such as 'cutoff', 'output' or 'block' stand in neither list, so on their own they
// do not decide the form.
const char *const kColumnFormKeys[] = {"mode",     "standardizers", "records",    "fields",
                                       "compare",  "missing",       "clusters",   "one_to_one",
                                       "truth_columns"};

// False both for an absent key and for a key holding another kind of value, so callers cannot tell
// the two apart.
bool isTable(const toml::table &file, const char *key) {
  const toml::node *node = file.get(key);
  return node != nullptr && node->is_table();
}

// The order of the keys array decides which key is returned, not the order in the file. The result
// points into the caller's array, not into the parsed table, so it stays valid after the table is
// gone.
const char *firstKeyOf(const toml::table &file, const char *const *keys, size_t count) {
  for (size_t k = 0; k < count; ++k)
    if (file.get(keys[k]) != nullptr) return keys[k];
  return nullptr;
}

// Returns a key that proves the form by column names, or null. A plain value such as input =
// "a.csv" does not count as proof, so such a file goes on to the list of keys and yields null when
// none of them is present.
const char *columnFormKey(const toml::table &file) {
  if (isTable(file, "input")) return "input";
  if (isTable(file, "reference")) return "reference";
  return firstKeyOf(file, kColumnFormKeys, std::size(kColumnFormKeys));
}

// Takes "NAME" and "A_1" but refuses "1A" and "_A". The empty text is refused first, which makes
// text[0] a real character in the last line. The casts are needed because a negative char passed
// to isalnum or isalpha is undefined behaviour.
bool isName(const std::string &text) {
  if (text.empty() || text.size() > kLongestProcessName) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

// For messages: {"A", "B"} gives "A, B", and an empty list gives "none" so that the sentence
// around it still reads.
std::string listOf(const std::vector<std::string> &names) {
  std::string text;
  for (const std::string &name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

// The table is optional: without it config.standardizers stays empty, and every key of a columns
// table then counts as a pass-through field.
void readStandardizers(const std::string &path, const toml::table &file, ColumnConfig &config) {
  const toml::node *node = file.get("standardizers");
  if (node == nullptr) return;
  const toml::table *table = node->as_table();
  ConfigTable top(path, file);
  // The loop below dereferences table, so this relies on fail not returning; the same holds for
  // the other calls of fail in these functions.
  if (table == nullptr) top.fail(*node, "'standardizers' must be a table: [standardizers] then process = \"NAME\"");
  for (const auto &[key, value] : *table) {
    std::string process(key.str());
    if (!isName(process))
      top.fail(value, "the process name '" + process + "' must be a letter then letters, digits or _, at most 30");
    if (!value.is_string() || value.as_string()->get().empty())
      top.fail(value, "the standardizer of process '" + process + "' must be a text: a name or a path");
    config.standardizers.push_back({process, value.as_string()->get(), static_cast<long>(value.source().begin.line)});
    // Checked after the push, so the fourth entry is the one refused. The loop runs in the table's
    // key order, so that entry need not be the fourth one in the file.
    if (config.standardizers.size() > kMaxProcesses)
      top.fail(value, "at most three standardizer processes are allowed");
  }
  sortByLine(config.standardizers);
}

// parseColumnRange knows nothing of the file, so its std::invalid_argument is turned here into an
// error tied to the node that held the text. Exceptions of other types pass through.
ColumnRange rangeAt(const ConfigTable &table, const toml::node &node, const std::string &text) {
  try {
    return parseColumnRange(text);
  } catch (const std::invalid_argument &error) {
    table.fail(node, error.what());
  }
}

// Reads file.fixed to decide how to take the texts, so readFormat must have run on the same file
// before.
void readColumns(const ConfigTable &table, const toml::node &node, RecordFileConfig &file) {
  const toml::table *columns = node.as_table();
  if (columns == nullptr || columns->empty())
    table.fail(node, "'columns' must be a table: [" + file.table + ".columns] then field = \"COLUMN\"");
  for (const auto &[key, value] : *columns) {
    ColumnSource source;
    source.key = std::string(key.str());
    source.line = static_cast<long>(value.source().begin.line);
    if (!isName(source.key))
      table.fail(value, "the field name '" + source.key + "' must be a letter then letters, digits or _, at most 30");
    std::vector<std::string> names = table.texts(value, "the columns of '" + source.key + "'");
    // A source fills one of its two lists: in a fixed file a text such as "1-30" becomes a range
    // and names stays empty, otherwise the texts are kept as column names and ranges stays empty.
    if (file.fixed)
      for (const std::string &name : names) source.ranges.push_back(rangeAt(table, value, name));
    else
      source.names = names;
    file.columns.push_back(std::move(source));
  }
  sortByLine(file.columns);
}

// Settles fixed and separator from what is given, falling back on the file's name. file.path must
// be set before the call, since the fallback reads it.
void readFormat(const ConfigTable &table, RecordFileConfig &file) {
  std::string format = table.choice("format", {"csv", "tsv", "fixed"}, "");
  std::string separator = table.text("separator", false);
  if (!separator.empty() && separator.size() != 1)
    table.fail(*table.find("separator"), "'separator' must be one character");
  // Needs to come before the default is worked out: here format is still what the file says, and
  // an empty one means that it was left out.
  if (!separator.empty() && format == "fixed")
    table.fail(*table.find("separator"), "a fixed file has no separator; leave out 'separator' or 'format'");
  // The length test keeps the subtraction from wrapping round on short paths, and makes a path of
  // just ".tsv" count as csv. The ending is compared with case, so "a.tsv" gives tsv while "a.TSV"
  // gives csv, as does the empty path of rows handed over by a host.
  if (format.empty()) format = file.path.size() > 4 && file.path.substr(file.path.size() - 4) == ".tsv" ? "tsv" : "csv";
  file.fixed = format == "fixed";
  // A given separator wins over the format: format = "tsv" with separator = ";" splits at ';'. A
  // fixed file gets ',' here, which has no meaning for it.
  file.separator = !separator.empty() ? separator[0] : format == "tsv" ? '\t' : ',';
}

// Reads one file table in an order its steps depend on: the path first, as readFormat looks at its
// ending, then the format, as the id and the columns are read as ranges or as names according to
// file.fixed.
RecordFileConfig readRecordFile(const std::string &path, const toml::table &file, const char *name,
                                const HostFiles &hosted) {
  RecordFileConfig records;
  records.table = name;
  const toml::node *node = file.get(name);
  if (node == nullptr) failInput(path + ": the table [" + records.table + "] is missing");
  records.line = static_cast<long>(node->source().begin.line);
  if (!node->is_table()) ConfigTable(path, file).fail(*node, "'" + records.table + "' must be a table");
  ConfigTable table(path, *node->as_table());
  table.onlyKnown({"file", "format", "separator", "encoding", "id", "ragged", "columns"});
  // A path from the host replaces 'file' without reading it, so the table may leave 'file' out. An
  // empty path from the host is kept as it is and means rows that the host hands over.
  auto given = hosted.find(name);
  records.path = given != hosted.end() ? given->second : table.inputPath("file");
  readFormat(table, records);
  records.encoding = table.choice("encoding", {"utf-8", "cp1252"}, "utf-8") == "cp1252" ? InputEncoding::kCp1252
                                                                                          : InputEncoding::kUtf8;
  records.idColumn = table.text("id", false);
  // In a fixed file the id is a column range such as "1-8", parsed into idRange; idColumn keeps
  // the text, so an empty idColumn still tells that no id was given.
  if (records.fixed && !records.idColumn.empty()) records.idRange = rangeAt(table, *table.find("id"), records.idColumn);
  records.ragged = table.flag("ragged");
  if (table.find("columns") == nullptr)
    failInput(at(path, records.line) + "[" + records.table + "] has no columns: add [" + records.table +
              ".columns] with field = \"COLUMN\" for each process and pass-through field");
  readColumns(table, *table.find("columns"), records);
  return records;
}

// The widths keep the table's order, as widthOf and checkWidths search them by name. Whether a
// name is a pass-through field is left to checkWidths, which needs the columns.
void readWidths(const std::string &path, const toml::table &file, ColumnConfig &config) {
  const toml::node *node = file.get("fields");
  if (node == nullptr) return;
  ConfigTable top(path, file);
  if (!node->is_table()) top.fail(*node, "'fields' must be a table: [fields.NAME] then width = N");
  for (const auto &[key, value] : *node->as_table()) {
    if (!value.is_table()) top.fail(value, "'fields." + std::string(key.str()) + "' must be a table");
    ConfigTable field(path, *value.as_table());
    field.onlyKnown({"width"});
    // The default of 40 for a table without 'width' is the one widthOf gives a field without a
    // table; keep the two equal.
    config.widths.push_back({std::string(key.str()), static_cast<int>(field.number("width", 1, kWidestField, 40)),
                             static_cast<long>(value.source().begin.line)});
  }
}

// Accepts param = 2 as a list of one and param = [1, 2] as it stands. An absent key gives an empty
// list without an error.
std::vector<double> readParams(const ConfigTable &compare) {
  const toml::node *node = compare.find("param");
  std::vector<double> params;
  if (node == nullptr) return params;
  if (std::optional<double> one = node->value<double>()) return {*one};
  if (const toml::array *list = node->as_array())
    for (const toml::node &item : *list) {
      std::optional<double> value = item.value<double>();
      if (!value) compare.fail(item, "'param' must be a number or a list of numbers");
      params.push_back(*value);
    }
  // Reached with no values by an empty list or by a value that is neither a number nor a list,
  // such as a text; both are refused, so an empty result means that 'param' was absent.
  if (params.empty()) compare.fail(*node, "'param' must be a number or a list of numbers");
  return params;
}

ComparisonConfig readComparison(const std::string &path, const toml::table &table) {
  ConfigTable compare(path, table);
  compare.onlyKnown({"field", "against", "method", "m", "u", "param"});
  ComparisonConfig comparison;
  comparison.line = static_cast<long>(table.source().begin.line);
  if (compare.find("field") == nullptr) failInput(at(path, comparison.line) + "the comparison has no 'field'");
  if (compare.find("method") == nullptr) failInput(at(path, comparison.line) + "the comparison has no 'method'");
  // number is given a default of 0 for both below, so without this test a forgotten 'm' or 'u'
  // would pass as a probability of 0.
  if (compare.find("m") == nullptr || compare.find("u") == nullptr)
    failInput(at(path, comparison.line) + "the comparison needs both 'm' and 'u'");
  comparison.field = compare.text("field", true);
  comparison.against = compare.text("against", false);
  // Kept in upper case, so "exact" and "EXACT" name the same method to later code.
  comparison.method = upperCase(compare.text("method", true));
  comparison.m = compare.number("m", 0, 1, 0);
  comparison.u = compare.number("u", 0, 1, 0);
  comparison.params = readParams(compare);
  return comparison;
}

// "name.LN", "birth[1-4]": the field, then the characters taken.
FieldKeyPart parseFieldPart(const ConfigTable &block, const toml::node &node) {
  if (!node.is_string() || node.as_string()->get().empty()) block.fail(node, "a key part must be a field name");
  FieldKeyPart part;
  part.text = node.as_string()->get();
  size_t bracket = part.text.find('[');
  // Without a bracket, find gives npos and substr takes the whole text, so "name.LN" becomes the
  // field with its dot. Both cuts then stay 0, which stands for the uncut field.
  part.field = part.text.substr(0, bracket);
  if (part.field.empty()) block.fail(node, "key part '" + part.text + "': a field name is expected");
  if (bracket == std::string::npos) return part;
  try {
    // parseKeyPart expects a source before the bracket, so a dummy column 1 is put there:
    // "birth[1-4]" is parsed as "1[1-4]", of which just the cut, 1 to 4, is kept. This way both
    // forms of the configuration share one syntax for cuts.
    KeyPart cut = parseKeyPart("1" + part.text.substr(bracket));
    part.cutFirst = cut.cutFirst;
    part.cutLast = cut.cutLast;
  } catch (const std::invalid_argument &error) {
    block.fail(node, "key part '" + part.text + "': " + error.what());
  }
  return part;
}

// number is the block's position counted from 1 and serves for the default name alone, so moving
// an unnamed block in the file changes its name.
FieldBlock readBlock(const std::string &path, const toml::table &table, size_t number) {
  ConfigTable block(path, table);
  block.onlyKnown({"name", "key", "type", "length", "fuzzy"});
  FieldBlock key;
  key.line = static_cast<long>(table.source().begin.line);
  key.index = block.text("name", false);
  if (key.index.empty()) key.index = "BLOCK" + std::to_string(number);
  const toml::node *parts = block.find("key");
  if (parts == nullptr) failInput(at(path, key.line) + "the block has no 'key'");
  if (!parts->is_array() || parts->as_array()->empty()) block.fail(*parts, "'key' must be a list of fields");
  // The parts are kept in the order written, unlike the columns and standardizers, which have to
  // be sorted back into it.
  for (const toml::node &part : *parts->as_array()) key.key.push_back(parseFieldPart(block, part));
  key.keyType = block.letter("type", "SRZ", 'R');
  key.keyLength = block.letter("length", "SL", 'S');
  key.fuzzy = block.flag("fuzzy");
  return key;
}

// The tables of an array of tables: [[compare]] or [[block]].
std::vector<const toml::table *> tablesOf(const std::string &path, const toml::table &file, const char *key) {
  // The pointers lead into file, so they are good only while that table lives. An absent key gives
  // an empty list; whether that is an error is up to the caller.
  std::vector<const toml::table *> tables;
  const toml::node *node = file.get(key);
  if (node == nullptr) return tables;
  const toml::array *list = node->as_array();
  ConfigTable top(path, file);
  if (list == nullptr) top.fail(*node, std::string("'") + key + "' must be written [[" + key + "]]");
  for (const toml::node &item : *list) {
    if (!item.is_table()) top.fail(item, std::string("'") + key + "' must be written [[" + key + "]]");
    tables.push_back(item.as_table());
  }
  return tables;
}

// Both lists must end up with at least one entry, as a run needs something to compare and a key to
// find candidates by.
void readComparisonsAndBlocks(const std::string &path, const toml::table &file, ColumnConfig &config) {
  for (const toml::table *table : tablesOf(path, file, "compare")) config.comparisons.push_back(readComparison(path, *table));
  if (config.comparisons.empty())
    failInput(path + ": nothing is compared: add a [[compare]] table with a field, a method, m and u");
  // Names are entered in upper case, so "Names" and "NAMES" clash. Default names take part too: an
  // unnamed second block is BLOCK2 and clashes with another one named "block2".
  std::set<std::string> indexes;
  for (const toml::table *table : tablesOf(path, file, "block")) {
    // The size is read before the push, so the first block gets number 1.
    config.blocks.push_back(readBlock(path, *table, config.blocks.size() + 1));
    if (!indexes.insert(upperCase(config.blocks.back().index)).second)
      failInput(at(path, config.blocks.back().line) + "another block has the name " + config.blocks.back().index);
  }
  if (config.blocks.empty()) failInput(path + ": no blocking key: add a [[block]] table with a key of fields");
}

// Each file has the same processes and pass-through fields.
void checkSameFields(const ColumnConfig &config, const RecordFileConfig &one, const RecordFileConfig &other) {
  // Looks in one direction: a key of one that other lacks is an error at its line in one. Extra
  // keys of other go unnoticed, which is why readRecordFiles calls this twice with the files
  // swapped.
  std::vector<std::string> otherKeys;
  for (const ColumnSource &source : other.columns) otherKeys.push_back(source.key);
  for (const ColumnSource &source : one.columns) {
    bool found = false;
    for (const std::string &key : otherKeys) found = found || key == source.key;
    if (!found)
      failInput(at(config.path, source.line) + "'" + source.key + "' is in [" + one.table + ".columns] but not in [" +
                other.table + ".columns], which has " + listOf(otherKeys) + "; give it in both files");
  }
}

// A standardizer chosen for a process without a column would have no text to work on. The names
// are compared with case, so a column key "name" does not feed the process "NAME".
void checkProcessesFed(const ColumnConfig &config, const RecordFileConfig &file) {
  for (const StandardizerChoice &choice : config.standardizers) {
    bool fed = false;
    for (const ColumnSource &source : file.columns) fed = fed || source.key == choice.process;
    if (!fed)
      failInput(at(config.path, file.line) + "no columns feed the process '" + choice.process + "' in [" + file.table +
                ".columns]: add " + choice.process + " = \"COLUMN\"");
  }
}

// Needs config.dedupe and config.standardizers to be set already: the first picks the tables to
// read, the second is what checkProcessesFed goes through.
void readRecordFiles(const std::string &path, const toml::table &file, ColumnConfig &config, const HostFiles &hosted) {
  if (config.dedupe) {
    // A table of the other mode is refused rather than ignored, so a file with a forgotten or
    // wrong 'mode' does not run on the wrong records.
    for (const char *key : {"input", "reference"})
      if (file.get(key) != nullptr)
        ConfigTable(path, file).fail(*file.get(key), std::string("dedupe mode reads [records], not [") + key + "]");
    config.records = readRecordFile(path, file, "records", hosted);
    checkProcessesFed(config, config.records);
    return;
  }
  if (file.get("records") != nullptr)
    ConfigTable(path, file).fail(*file.get("records"), "[records] is for mode = \"dedupe\"; link mode reads [input] and [reference]");
  config.input = readRecordFile(path, file, "input", hosted);
  config.reference = readRecordFile(path, file, "reference", hosted);
  // Standard input can be read through just once, so it cannot serve both files. The paths
  // compared are the final ones, with those given by a host already in place.
  if (config.input.path == "-" && config.reference.path == "-")
    failUsage(at(path, config.reference.line) + "the input and the reference cannot both be standard input ('-')");
  checkSameFields(config, config.input, config.reference);
  checkSameFields(config, config.reference, config.input);
  // Checking the input is enough: the two calls above have shown that the reference has the same
  // keys.
  checkProcessesFed(config, config.input);
}

// Refuses a width that would have no effect, be it for a misspelt field or for a process, since
// processes are left out of the list. In link mode the input stands for both files, whose keys
// have been found equal by then.
void checkWidths(const ColumnConfig &config) {
  std::vector<std::string> fields;
  const RecordFileConfig &file = config.dedupe ? config.records : config.input;
  for (const ColumnSource &source : file.columns)
    if (!config.isProcess(source.key)) fields.push_back(source.key);
  for (const FieldWidth &width : config.widths) {
    bool found = false;
    for (const std::string &field : fields) found = found || field == width.field;
    if (!found)
      failInput(at(config.path, width.line) + "[fields." + width.field +
                "]: no pass-through field has that name; the pass-through fields are " + listOf(fields));
  }
}

void readTruthKind(const ConfigTable &top, ColumnConfig &config) {
  const toml::node *node = top.find("truth_columns");
  // Without the key truthKind keeps its initial kFromHeader, which leaves the choice to the header
  // of the truth file. The "pairs" default below therefore does not come into play.
  if (node == nullptr) return;
  if (!config.dedupe)
    top.fail(*node, "'truth_columns' is for mode = \"dedupe\"; link mode's truth holds an input and a reference id");
  std::string kind = top.choice("truth_columns", {"pairs", "labels"}, "pairs");
  config.truthKind = kind == "labels" ? TruthKind::kLabels : TruthKind::kPairs;
}

}  // namespace

// Splits the keys of a columns table in two: those naming a chosen standardizer's process, and the
// rest, which are pass-through fields. The comparison is exact, with case.
bool ColumnConfig::isProcess(const std::string &key) const {
  for (const StandardizerChoice &choice : standardizers)
    if (choice.process == key) return true;
  return false;
}

// A field without a [fields.NAME] table gets 40. A name that is no field gets it too, as nothing
// is checked here.
int ColumnConfig::widthOf(const std::string &field) const {
  for (const FieldWidth &width : widths)
    if (width.field == field) return width.width;
  return 40;
}

// Borrows the parser of key parts and then refuses what is more than plain columns: "1-30" gives
// first 1 and last 30, while "1-30[1-4]" carries a cut, so its cutFirst is not 0 and it throws.
ColumnRange parseColumnRange(const std::string &text) {
  KeyPart part = parseKeyPart(text);
  if (part.source != KeyPart::kColumns || part.cutFirst != 0)
    throw std::invalid_argument("'" + text + "' is no column range: write \"1-30\" or \"31\"");
  return {part.first, part.last};
}

namespace {

// Whether file is of the form by column names, refusing a mix of both forms.
bool isColumnForm(const std::string &path, const toml::table &file) {
  // The two forms share keys such as 'cutoff', so a file is judged by the keys that belong to one
  // form. With keys of neither form the answer is false.
  const char *fileKey = firstKeyOf(file, kFileFormKeys, std::size(kFileFormKeys));
  const char *columnKey = columnFormKey(file);
  if (fileKey != nullptr && columnKey != nullptr) {
    ConfigTable top(path, file);
    failInput(at(path, top.lineOf(columnKey)) + "'" + columnKey + "' (by column names) and '" + fileKey +
              "' (line " + std::to_string(top.lineOf(fileKey)) +
              ", by file names) belong to the two forms of the configuration: keep the keys of one");
  }
  return columnKey != nullptr;
}

// Fills the configuration in dependency order: the mode first, as many checks turn on it, then the
// standardizers, which the record files are checked against, then the widths, which need both to
// know the pass-through fields.
ColumnConfig readConfig(const std::string &path, const toml::table &file, const HostFiles &hosted) {
  ConfigTable top(path, file);
  top.onlyKnown({"mode", "output", "truth", "truth_columns", "clusters", "one_to_one", "cutoff", "match_share",
                 "index", "missing", "max_candidates", "fuzzy_threshold", "max_block", "whole_dedupe_share", "standardizers",
                 "input", "reference",
                 "records", "fields", "compare", "block"});
  ColumnConfig config;
  config.path = path;
  config.dedupe = top.choice("mode", {"link", "dedupe"}, "link") == "dedupe";
  config.output = top.path("output", false);
  config.truth = top.path("truth", false);
  readTruthKind(top, config);
  config.clusters = top.path("clusters", false);
  config.index = top.path("index", false);
  config.oneToOne = top.flag("one_to_one");
  if (config.dedupe && config.oneToOne)
    top.fail(*top.find("one_to_one"), "'one_to_one' is for link mode: a dedupe run's pairs form clusters instead");
  // Asked for by name because number would quietly give its default of 0.
  if (top.find("cutoff") == nullptr)
    failInput(path + ": the setting 'cutoff' is missing: give the weight at or above which a pair is a link");
  config.cutoff = static_cast<float>(top.number("cutoff", 0, 32767, 0));
  config.matchShare = top.number("match_share", 0, 1, 0);
  // The range given to number includes 0 and 1, so the two ends are refused here. The test is made
  // just when the key is present, because an absent one leaves 0, which stands for no share.
  if (top.find("match_share") != nullptr && (config.matchShare <= 0 || config.matchShare >= 1))
    top.fail(*top.find("match_share"), "'match_share' must be a number above 0 and below 1");
  config.missingHalf = top.choice("missing", {"neutral", "half"}, "neutral") == "half";
  config.maxCandidates = static_cast<long>(top.number("max_candidates", 1, 32767, 32767));
  config.fuzzyThreshold = static_cast<float>(top.number("fuzzy_threshold", 0, 900, 0));
  config.maxBlock = static_cast<long>(top.number("max_block", 1, 1e9, 1000));
  // Both ends are allowed here, unlike 'match_share'. Without the key the value is
  // kWholeDedupeShare, 0.5.
  config.wholeDedupeShare = top.number("whole_dedupe_share", 0, 1, kWholeDedupeShare);
  readStandardizers(path, file, config);
  readRecordFiles(path, file, config, hosted);
  readWidths(path, file, config);
  checkWidths(config);
  readComparisonsAndBlocks(path, file, config);
  return config;
}

}  // namespace

// Parses the whole file to answer, so a syntax error or a mix of the two forms surfaces here
// already. The parsed table is dropped, and readColumnConfig parses the file again.
bool isColumnConfig(const std::string &path) { return isColumnForm(path, parseConfigFile(path)); }

// Does not ask isColumnForm, so a caller that has to tell the two forms apart calls isColumnConfig
// first. The empty map means that paths come from the 'file' keys.
ColumnConfig readColumnConfig(const std::string &path) { return readConfig(path, parseConfigFile(path), {}); }

ColumnConfig readColumnConfigText(const std::string &text, const std::string &path, const HostFiles &files) {
  toml::table file = parseConfigText(text, path);
  // A host passes text without having asked for its form, so this is settled before reading;
  // otherwise a text of the other form would be reported as having unknown keys.
  if (!isColumnForm(path, file))
    failInput(path + ": not a configuration by column names: give an [input] and a [reference] table, or mode = "
                     "\"dedupe\" and a [records] table");
  return readConfig(path, file, files);
}

}  // namespace vorn::pipeline
