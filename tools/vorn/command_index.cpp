// vorn index build: fills an index sequence with the keys of a file's
// records; the record pointer is the record's number (its line number when
// every record is one line). vorn index query: the record pointers, or the
// records, that a query gives.
#include <cctype>
#include <cstdint>
#include <memory>

#include "pipeline/host/error.h"
#include "commands.h"
#include "pipeline/index/index_files.h"
#include "pipeline/index/index_rebuild.h"
#include "pipeline/keys/key_definition.h"
#include "progress.h"
#include "pipeline/standardize/standardizer.h"
#include "pipeline/files/text_files.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

constexpr const char *kRepairAdvice = "delete it and build its sequences again (vorn index build)";

struct BuildOptions {
  std::string catalogue;
  std::string name;
  std::vector<std::string> keyParts;
  std::string keyType = "R";
  std::string keyLength = "S";
  std::string delimiter;
  std::string spec;
  std::string dictionary;
  std::string file;
};

struct QueryOptions {
  std::string catalogue;
  std::string name;
  std::string query;
  std::string records;
  float threshold = 0;
};

KeyDefinition parseKeyParts(const BuildOptions &options) {
  KeyDefinition definition;
  try {
    for (const std::string &text : options.keyParts) definition.push_back(parseKeyPart(text));
  } catch (const std::invalid_argument &error) {
    failUsage(std::string("--key: ") + error.what());
  }
  for (const KeyPart &part : definition) {
    if (part.source == KeyPart::kField && options.delimiter.empty())
      failUsage("--key: fields (#N) of a record need --delimiter");
    if (part.source == KeyPart::kMatchKeyField && options.dictionary.empty())
      failUsage("--key: match-key fields ({XY}) need --spec and --dict");
  }
  return definition;
}

// Inserts the record's key, if it has one; counts the records indexed.
void indexRecord(IndexSequence &sequence, const KeyDefinition &definition, const RecordView &view,
                 long pointer, long &indexed) {
  std::string key = buildKey(definition, view);
  if (key.empty()) return;
  sequence.insert(key, static_cast<uint32_t>(pointer));
  ++indexed;
}

long indexLines(IndexSequence &sequence, const KeyDefinition &definition, const BuildOptions &options,
                Progress &progress) {
  LineReader reader(options.file);
  RecordView view;
  std::string line;
  view.raw = &line;
  view.delimiter = options.delimiter.empty() ? '\0' : options.delimiter[0];
  long indexed = 0;
  while (reader.next(line)) {
    indexRecord(sequence, definition, view, reader.lineNumber(), indexed);
    progress.add();
  }
  return indexed;
}

long indexStandardized(IndexSequence &sequence, const KeyDefinition &definition, const BuildOptions &options,
                       Progress &progress) {
  MatchKeys recordKeys;
  RecordView view;
  if (!options.dictionary.empty()) {
    view.dictName = dictionaryNameOf(options.dictionary);
    recordKeys.loadDictionary(view.dictName, options.dictionary);
    view.matchKeys = &recordKeys;
  }
  view.delimiter = options.delimiter.empty() ? '\0' : options.delimiter[0];
  Standardizer standardizer(SpecFile(options.spec), readingFile(options.file));
  std::string raw;
  view.raw = &raw;
  long indexed = 0;
  while (standardizer.next()) {
    raw = standardizer.rawRecord();
    if (view.matchKeys != nullptr) recordKeys.setRecord(view.dictName, standardizer.recordText());
    indexRecord(sequence, definition, view, standardizer.recordNumber(), indexed);
    progress.add();
  }
  return indexed;
}

void runBuild(const BuildOptions &options, const CommonOptions &common) {
  KeyDefinition definition = parseKeyParts(options);
  LibrarySession session(clearProgressLine);
  Catalogue catalogue(options.catalogue, kRepairAdvice);
  makeIndexFolders(catalogue);
  IndexRebuild rebuild(catalogue, {options.name});
  IndexSequence sequence(catalogue, options.name, IndexSequence::kReadWrite, options.keyType[0],
                         options.keyLength[0]);
  sequence.recreate();
  Progress progress("records", common.quiet);
  long indexed = options.spec.empty() ? indexLines(sequence, definition, options, progress)
                                      : indexStandardized(sequence, definition, options, progress);
  sequence.close();
  rebuild.commit();
  std::printf("%s: %ld records read, %ld indexed\n", options.name.c_str(), progress.count(), indexed);
}

// Whether the query names the sequence: "NAME =" in any case.
bool namesSequence(const std::string &query, const std::string &name) {
  std::string text = upperCase(query);
  std::string wanted = upperCase(name);
  for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
    size_t next = text.find_first_not_of(' ', at + wanted.size());
    bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
    if (starts && next != std::string::npos && text[next] == '=') return true;
  }
  return false;
}

void printRecords(const std::string &path, const std::vector<uint32_t> &pointers, OutputFile &output) {
  LineReader reader(path);
  std::string line;
  size_t next = 0;
  while (next < pointers.size() && reader.next(line)) {
    if (static_cast<uint32_t>(reader.lineNumber()) != pointers[next]) continue;
    output.write(line + '\n');
    ++next;
  }
}

void runQuery(const QueryOptions &options) {
  LibrarySession session(clearProgressLine);
  Catalogue catalogue(options.catalogue, kRepairAdvice);
  IndexSequence sequence(catalogue, options.name, IndexSequence::kReadOnly);
  std::vector<std::unique_ptr<IndexSequence>> named;
  for (const std::string &name : catalogue.sequenceNames()) {
    if (upperCase(name) != upperCase(options.name) && namesSequence(options.query, name))
      named.push_back(std::make_unique<IndexSequence>(catalogue, name, IndexSequence::kReadOnly));
  }
  std::vector<uint32_t> pointers = sequence.query(options.query, options.threshold, SIZE_MAX);
  OutputFile output("");
  if (!options.records.empty()) {
    printRecords(options.records, pointers, output);
  } else {
    for (uint32_t pointer : pointers) output.write(std::to_string(pointer) + '\n');
  }
  output.close();
}

void addBuild(CLI::App &index, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<BuildOptions>();
  CLI::App *build = index.add_subcommand("build", "Build an index sequence over the records of a file");
  build->add_option("CATALOGUE", options->catalogue, "index catalogue (FILE and INDEX lines)")
      ->required()
      ->check(CLI::ExistingFile);
  build->add_option("NAME", options->name, "the sequence's name in the catalogue")->required();
  build->add_option("FILE", options->file, "the records")->required()->check(CLI::ExistingFile);
  build->add_option("--key", options->keyParts,
                    "a part of the key: columns 12-20, field #3 (with --delimiter) or match-key field {LN} "
                    "(with --spec and --dict), each perhaps with [a-b] for some of its characters; "
                    "parts are joined by a backslash")
      ->required();
  build->add_option("--type", options->keyType, "key type: S or Z (phonetic), R (hashed text)")
      ->check(CLI::IsMember({"S", "Z", "R"}, CLI::ignore_case));
  build->add_option("--length", options->keyLength, "key length: S (short, 16-bit hash) or L (long)")
      ->check(CLI::IsMember({"S", "L"}, CLI::ignore_case));
  build->add_option("--delimiter", options->delimiter, "the field delimiter of delimited records")
      ->check([](const std::string &text) { return text.size() == 1 ? "" : "one character"; });
  CLI::Option *spec = build->add_option("--spec", options->spec, "standardize the records with this specification")
                          ->check(CLI::ExistingFile);
  build->add_option("--dict", options->dictionary,
                    "dictionary of a standardized record: its key string, then the record as read")
      ->needs(spec)
      ->check(CLI::ExistingFile);
  build->footer(
      "Any earlier contents of the sequence are replaced. The index file is built under a temporary name and "
      "takes the place of the old one when the build has succeeded.");
  build->callback([options, &common, &run] { run = [options, &common] { runBuild(*options, common); }; });
}

void addQuery(CLI::App &index, CommandRun &run) {
  auto options = std::make_shared<QueryOptions>();
  CLI::App *query = index.add_subcommand("query", "Print the record pointers (or records) that a query gives");
  query->add_option("CATALOGUE", options->catalogue, "index catalogue")->required()->check(CLI::ExistingFile);
  query->add_option("NAME", options->name, "the sequence the query's terms look in")->required();
  query->add_option("QUERY", options->query, "the query: keys with & / $ # ( ), NAME = term, fuzzy term?")
      ->required();
  query->add_option("--records", options->records, "print these lines of FILE instead of their numbers")
      ->check(CLI::ExistingFile);
  query->add_option("--threshold", options->threshold, "least score (to 900) of a fuzzy term's keys; default 700")
      ->check(CLI::Range(0.0f, 900.0f));
  query->callback([options, &run] { run = [options] { runQuery(*options); }; });
}

}  // namespace

void addIndexCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  CLI::App *index = app.add_subcommand("index", "Build and query index sequences");
  index->require_subcommand(1);
  addBuild(*index, common, run);
  addQuery(*index, run);
}

}  // namespace vorn::cli
