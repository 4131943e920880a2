// vorn index build: fills an index sequence with the keys of a file's
// records (the record pointer is the record's line number).
#include <memory>

#include "cli_error.h"
#include "commands.h"
#include "host.h"
#include "index_files.h"
#include "key_definition.h"
#include "progress.h"
#include "text_files.h"

namespace vorn::cli {
namespace {

struct BuildOptions {
  std::string catalogue;
  std::string name;
  std::vector<std::string> keyParts;
  std::string keyType = "R";
  std::string keyLength = "S";
  std::string delimiter;
  std::string file;
};

KeyDefinition parseKeyParts(const std::vector<std::string> &texts) {
  KeyDefinition definition;
  try {
    for (const std::string &text : texts) definition.push_back(parseKeyPart(text));
  } catch (const std::invalid_argument &error) {
    failUsage(std::string("--key: ") + error.what());
  }
  return definition;
}

void checkSources(const KeyDefinition &definition, const BuildOptions &options) {
  for (const KeyPart &part : definition) {
    if (part.source == KeyPart::kField && options.delimiter.empty())
      failUsage("--key: fields (#N) of a record need --delimiter");
    if (part.source == KeyPart::kMatchKeyField)
      failUsage("--key: match-key fields ({XY}) need a standardized file");
  }
}

void runBuild(const BuildOptions &options, const CommonOptions &common) {
  KeyDefinition definition = parseKeyParts(options.keyParts);
  checkSources(definition, options);
  LibrarySession session;
  Catalogue catalogue(options.catalogue);
  makeIndexFolders(catalogue);
  IndexSequence sequence(catalogue, options.name, IndexSequence::kReadWrite, options.keyType[0],
                         options.keyLength[0]);
  sequence.recreate();

  LineReader reader(options.file);
  RecordView view;
  std::string line;
  view.raw = &line;
  view.delimiter = options.delimiter.empty() ? '\0' : options.delimiter[0];
  Progress progress("records", common.quiet);
  long indexed = 0;
  while (reader.next(line)) {
    std::string key = buildKey(definition, view);
    if (!key.empty()) {
      sequence.insert(key, static_cast<uint32_t>(reader.lineNumber()));
      ++indexed;
    }
    progress.add();
  }
  sequence.flush();
  std::printf("%s: %ld records read, %ld indexed\n", options.name.c_str(), reader.lineNumber(), indexed);
}

void addBuild(CLI::App &index, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<BuildOptions>();
  CLI::App *build = index.add_subcommand("build", "Build an index sequence over the records of a file");
  build->add_option("CATALOGUE", options->catalogue, "index catalogue (FILE and INDEX lines)")
      ->required()
      ->check(CLI::ExistingFile);
  build->add_option("NAME", options->name, "the sequence's name in the catalogue")->required();
  build->add_option("FILE", options->file, "the records, one per line")->required()->check(CLI::ExistingFile);
  build->add_option("--key", options->keyParts,
                    "a part of the key: columns 12-20, field #3 (with --delimiter), each perhaps with "
                    "[a-b] for some of its characters; parts are joined by a backslash")
      ->required();
  build->add_option("--type", options->keyType, "key type: S or Z (phonetic), R (hashed text)")
      ->check(CLI::IsMember({"S", "Z", "R"}, CLI::ignore_case));
  build->add_option("--length", options->keyLength, "key length: S (short, 16-bit hash) or L (long)")
      ->check(CLI::IsMember({"S", "L"}, CLI::ignore_case));
  build->add_option("--delimiter", options->delimiter, "the field delimiter of delimited records")
      ->check([](const std::string &text) { return text.size() == 1 ? "" : "one character"; });
  build->footer("Any earlier contents of the sequence are replaced. Record pointers are line numbers.");
  build->callback([options, &common, &run] { run = [options, &common] { runBuild(*options, common); }; });
}

}  // namespace

void addIndexCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  CLI::App *index = app.add_subcommand("index", "Build and query index sequences");
  index->require_subcommand(1);
  addBuild(*index, common, run);
}

}  // namespace vorn::cli
