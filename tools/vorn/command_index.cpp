// vorn index build: fills an index sequence with the keys of a file's
// records (pipeline/index/index_build.h), or builds a configuration's kept
// index (command_kept.cpp). vorn index query: the record pointers, or the
// records, that a query gives. Both read a delimited file with a header
// row by the same options.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/host/session.h"
#include "pipeline/index/index_build.h"
#include "pipeline/index/index_query.h"
#include "progress.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

// How a file with a header row is read.
struct HeaderRowOptions {
  // Empty when the option was not given; the parser admits only csv and tsv. namesHeaderRow relies
  // on this difference.
  std::string format;
  // Empty, one character, or the two characters \t as typed.
  std::string separator;
  std::string encoding;
  bool ragged = false;
};

// Holds the parsed command line until runBuild turns it into an IndexBuild. An empty string means
// that the option or argument was not given, and the checks below rest on that.
struct BuildOptions {
  std::string catalogue;
  std::string name;
  // One entry for each --key, in the order given, which is the order of the parts in the key.
  std::vector<std::string> keyParts;
  std::string keyType = "R";
  std::string keyLength = "S";
  std::string delimiter;
  HeaderRowOptions rows;
  std::string spec;
  std::string dictionary;
  std::string file;
  int jobs = 0;  // 0: every core
};

// With records empty the query prints pointers; otherwise the pointers choose the records of that
// file to print.
struct QueryOptions {
  std::string catalogue;
  std::string name;
  std::string query;
  std::string queryEncoding;
  std::string records;
  HeaderRowOptions rows;
  // Stays 0 when the option is not given, and is passed on as it is.
  float threshold = 0;
};

// The length test must come first: for a text shorter than the ending the unsigned subtraction
// would wrap. For "data.tsv" and ".tsv" the comparison starts at 8 - 4 = 4.
bool endsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// --format or --separator alone declares a header row, whatever the file is called. --ragged and
// --encoding do not; they only refine the reading of one.
bool namesHeaderRow(const HeaderRowOptions &rows) { return !rows.format.empty() || !rows.separator.empty(); }

// The comparison is case-sensitive, so "A.CSV" needs --format or --separator to be read with a
// header.
bool hasHeaderName(const std::string &file) { return endsWith(file, ".csv") || endsWith(file, ".tsv"); }

// Whether the build reads FILE as a delimited file whose first row names the columns.
bool hasHeader(const BuildOptions &options) {
  // Looks at the options alone at first, so that a clash with --delimiter is reported only when
  // the user asked for a header row, not when the file name suggests one.
  bool named = namesHeaderRow(options.rows);
  if (named && !options.delimiter.empty())
    failUsage("--delimiter reads records without a header; --format and --separator read a header row: give one or "
              "the other");
  // The file name decides only when no option does: data.csv with --delimiter or --spec is read
  // without a header row.
  if (!named && options.delimiter.empty() && options.spec.empty()) named = hasHeaderName(options.file);
  // The line above never sets named when --spec is given, so this refuses only an explicit
  // --format or --separator.
  if (named && !options.spec.empty())
    failUsage("--spec standardizes lines of fixed columns; it cannot read a file with a header row");
  // Without a header row these two options would have no effect, so they are refused rather than
  // ignored.
  if (!named && (options.rows.ragged || !options.rows.encoding.empty()))
    failUsage("--ragged and --encoding are for a file with a header row (.csv, .tsv, --format or --separator)");
  return named;
}

// Whether the query reads its --records file as a delimited file with a header row.
bool recordsHaveHeader(const QueryOptions &options) {
  bool named = namesHeaderRow(options.rows);
  if (named && options.records.empty()) failUsage("--format and --separator read the --records file: name it");
  // An empty records name has neither ending, so a query without --records comes out as having no
  // header row.
  named = named || hasHeaderName(options.records);
  if (!named && (options.rows.ragged || !options.rows.encoding.empty()))
    failUsage("--ragged and --encoding are for a --records file with a header row (.csv, .tsv, --format or "
              "--separator)");
  return named;
}

// --separator wins over --format, and --format over the file's ending: "x.tsv" alone gives a tab,
// with --format csv a comma, and with --separator ";" a semicolon.
DelimitedOptions delimitedOptions(const HeaderRowOptions &rows, const std::string &file) {
  DelimitedOptions delimited;
  bool tabs = rows.format == "tsv" || (rows.format.empty() && endsWith(file, ".tsv"));
  delimited.separator = tabs ? '\t' : ',';
  // The backslash and the t arrive as two characters, so they are turned into a tab here; taking
  // the first character would give a backslash.
  if (rows.separator == "\\t") delimited.separator = '\t';
  else if (!rows.separator.empty()) delimited.separator = rows.separator[0];
  delimited.ragged = rows.ragged;
  return delimited;
}

// Everything but cp1252 means UTF-8, including the empty string of an option that was not given.
InputEncoding encodingNamed(const std::string &name) {
  return name == "cp1252" ? InputEncoding::kCp1252 : InputEncoding::kUtf8;
}

// Shared by --encoding and --query-encoding. A name added here must also be added to
// encodingNamed, or it would be accepted and read as UTF-8.
const CLI::IsMember kEncodings({"utf-8", "cp1252"});

// The options write into rows through the reference when the command line is parsed, after this
// function has returned, so rows must outlive the parse. file is only wording for the help text.
void addHeaderRowOptions(CLI::App &command, HeaderRowOptions &rows, const std::string &file) {
  command
      .add_option("--format", rows.format,
                  "csv or tsv: " + file + " is delimited and its first row names the columns (so are files ending "
                  "in .csv or .tsv)")
      ->check(CLI::IsMember({"csv", "tsv"}));
  // A check accepts by returning an empty string and refuses by returning its message. The two
  // characters \t pass as well, for delimitedOptions to convert.
  command
      .add_option("--separator", rows.separator, "the separator of a file with a header row: one character, or \\t for a tab")
      ->check([](const std::string &text) { return text.size() == 1 || text == "\\t" ? "" : "one character"; });
  command.add_option("--encoding", rows.encoding, "of " + file + " if it has a header row: utf-8 (default) or cp1252")
      ->check(kEncodings);
  command.add_flag("--ragged", rows.ragged, "a row with fewer fields than the header gets blanks for the rest");
}

// Parses every part first, by the grammar for a header row or the one without, and turns a parse
// error into a usage failure. Then it refuses parts whose source the other options do not provide.
KeyDefinition parseKeyParts(const BuildOptions &options, bool header) {
  KeyDefinition definition;
  try {
    for (const std::string &text : options.keyParts)
      definition.push_back(header ? parseHeaderKeyPart(text) : parseKeyPart(text));
  } catch (const std::invalid_argument &error) {
    failUsage(std::string("--key: ") + error.what());
  }
  for (const KeyPart &part : definition) {
    // A field number means something only if the record is split, by --delimiter or as a file with
    // a header row.
    if (part.source == KeyPart::kField && options.delimiter.empty() && !header)
      failUsage("--key: fields (#N) of a record need --delimiter, or a file with a header row");
    // Testing --dict is enough, because the parser accepts --dict only together with --spec.
    if (part.source == KeyPart::kMatchKeyField && options.dictionary.empty())
      failUsage("--key: match-key fields ({XY}) need --spec and --dict");
  }
  return definition;
}

// Chooses between the two kinds of build, then checks the options and copies them into an
// IndexBuild. The usage checks come before the library session opens, so a refused command line
// starts no work on the index.
void runBuild(const BuildOptions &options, const CommonOptions &common) {
  // CATALOGUE alone selects the kept index. The arguments are positional, so a NAME without a FILE
  // falls through to the refusal below.
  if (options.name.empty() && options.file.empty()) return runKeptBuild(options.catalogue, options.jobs, common);
  if (options.file.empty())
    failUsage("vorn index build: give CATALOGUE NAME FILE, or a configuration by column names alone (its kept index)");
  if (options.keyParts.empty()) failUsage("vorn index build: --key is required with CATALOGUE NAME FILE");
  IndexBuild build;
  // Must be settled before the key is parsed, as it decides which grammar parseKeyParts uses.
  build.header = hasHeader(options);
  build.key = parseKeyParts(options, build.header);
  build.delimited = delimitedOptions(options.rows, options.file);
  build.encoding = encodingNamed(options.rows.encoding);
  build.catalogue = options.catalogue;
  build.name = options.name;
  // The default or the parser's check leaves one letter here, so the first character is the whole
  // value; the same holds for the key length.
  build.keyType = options.keyType[0];
  build.keyLength = options.keyLength[0];
  // A NUL character stands for no delimiter.
  build.delimiter = options.delimiter.empty() ? '\0' : options.delimiter[0];
  build.spec = options.spec;
  build.dictionary = options.dictionary;
  build.file = options.file;
  // Declared before the progress display, so it is destroyed after it.
  LibrarySession session(clearProgressLine, common.verbose);
  ProgressDisplay progress(common.quiet);
  IndexBuildCounts counts = buildIndex(build, progress);
  std::printf("%s: %ld records read, %ld indexed\n", options.name.c_str(), counts.read, counts.indexed);
  // Undecodable bytes do not fail the build. The warning goes to standard error, apart from the
  // counts on standard output.
  if (counts.decoding.invalidBytes > 0)
    std::fprintf(stderr, "vorn: %s: %zu bytes are not UTF-8 and were read as '?' (the first on line %ld); "
                 "--encoding cp1252 reads a Windows-1252 file\n",
                 options.file.c_str(), counts.decoding.invalidBytes, counts.decoding.firstLine);
}

// Finds the record pointers first, then prints them in one of three forms: rows of a file with a
// header, lines of a plain file, or the numbers themselves.
void runQuery(const QueryOptions &options, const CommonOptions &common) {
  // Refuses clashing options before a session is opened or the index read.
  bool header = recordsHaveHeader(options);
  LibrarySession session(clearProgressLine, common.verbose);
  // The query text has an encoding option of its own, so it can differ from that of the --records
  // file.
  std::string query = queryText(options.query, encodingNamed(options.queryEncoding));
  std::vector<uint32_t> pointers = queryIndex(options.catalogue, options.name, query, options.threshold);
  OutputFile output("");
  if (header) {
    // A row is written just as it is handed over, while the plain lines and the numbers below get
    // their line end here.
    forEachRowAt(options.records, delimitedOptions(options.rows, options.records), encodingNamed(options.rows.encoding),
                 pointers,
                 [&output](const std::string &row) { output.write(row); });
  } else if (!options.records.empty()) {
    forEachLineAt(options.records, pointers, [&output](const std::string &line) { output.write(line + '\n'); });
  } else {
    for (uint32_t pointer : pointers) output.write(std::to_string(pointer) + '\n');
  }
  output.close();
}

// Only declares the arguments and stores what to run; the build itself starts when the caller
// invokes run.
void addBuild(CLI::App &index, const CommonOptions &common, CommandRun &run) {
  // The parser keeps references into this struct after addBuild has returned. The callback's copy
  // of the pointer keeps it alive for the parse and the run.
  auto options = std::make_shared<BuildOptions>();
  CLI::App *build = index.add_subcommand(
      "build", "Build an index sequence over the records of a file, or the kept index of a configuration");
  build->add_option("CATALOGUE", options->catalogue,
                    "index catalogue (FILE and INDEX lines), or alone a configuration by column names naming "
                    "index = \"FOLDER\"")
      ->required()
      ->check(CLI::ExistingFile);
  // Not marked as required, nor is FILE, because a kept index is built from CATALOGUE alone;
  // runBuild refuses the incomplete mixtures.
  build->add_option("NAME", options->name, "the sequence's name in the catalogue");
  build->add_option("FILE", options->file, "the records; - reads standard input")->check(kInputFile);
  build->add_option("-j,--jobs", options->jobs,
                    "a kept index in dedupe mode: worker processes for its pairs (default: one for each core)")
      ->check(CLI::Range(1, 4096));
  // One part a --key, so that NAME and FILE are never taken for parts; a
  // build without them is refused by runBuild unless CATALOGUE is a
  // configuration.
  build->add_option("--key", options->keyParts,
                    "a part of the key: columns 12-20, field #3 (with --delimiter or a header row), a column "
                    "of the header row by name, or match-key field {LN} (with --spec and --dict), each perhaps "
                    "with [a-b] for some of its characters; parts are joined by a backslash (required with FILE)")
      ->allow_extra_args(false);
  build->add_option("--type", options->keyType, "key type: S or Z (phonetic), R (hashed text)")
      ->check(CLI::IsMember({"S", "Z", "R"}, CLI::ignore_case));
  build->add_option("--length", options->keyLength, "key length: S (short, 16-bit hash) or L (long)")
      ->check(CLI::IsMember({"S", "L"}, CLI::ignore_case));
  // The check leaves exactly one character, so runBuild loses nothing by taking the first.
  build->add_option("--delimiter", options->delimiter, "the field delimiter of delimited records without a header row")
      ->check([](const std::string &text) { return text.size() == 1 ? "" : "one character"; });
  addHeaderRowOptions(*build, options->rows, "the file");
  CLI::Option *spec = build->add_option("--spec", options->spec, "standardize the records with this specification")
                          ->check(CLI::ExistingFile);
  // needs(spec) makes the parser refuse --dict without --spec, which the key check in
  // parseKeyParts relies on.
  build->add_option("--dict", options->dictionary,
                    "dictionary of a standardized record: its key string, then the record as read")
      ->needs(spec)
      ->check(CLI::ExistingFile);
  build->footer(
      "Any earlier contents of the sequence are replaced. The index file is built under a temporary name and "
      "takes the place of the old one when the build has succeeded. The record pointers of a file with a header "
      "row are its data rows, from 1.");
  // The outer lambda fires when this subcommand is parsed and only stores the inner one. common is
  // held by reference, so the run sees the common options as parsed; both common and run must
  // outlive the parse.
  build->callback([options, &common, &run] { run = [options, &common] { runBuild(*options, common); }; });
}

// Follows the same pattern as addBuild, but all three positional arguments are required here, so
// runQuery need not check for them.
void addQuery(CLI::App &index, const CommonOptions &common, CommandRun &run) {
  auto options = std::make_shared<QueryOptions>();
  CLI::App *query = index.add_subcommand("query", "Print the record pointers (or records) that a query gives");
  query->add_option("CATALOGUE", options->catalogue, "index catalogue")->required()->check(CLI::ExistingFile);
  query->add_option("NAME", options->name, "the sequence the query's terms look in")->required();
  query->add_option("QUERY", options->query, "the query: keys with & / $ # ( ), NAME = term, fuzzy term?")
      ->required();
  query->add_option("--records", options->records,
                    "print these records of FILE instead of their numbers: its lines, or the data rows (as CSV, "
                    "UTF-8) of a file with a header row")
      ->check(CLI::ExistingFile);
  query->add_option("--query-encoding", options->queryEncoding, "of the query text: utf-8 (default) or cp1252")
      ->check(kEncodings);
  addHeaderRowOptions(*query, options->rows, "the --records file");
  // The parser refuses values outside 0 to 900, so runQuery passes the number on unchecked.
  query->add_option("--threshold", options->threshold, "least score (to 900) of a fuzzy term's keys; default 700")
      ->check(CLI::Range(0.0f, 900.0f));
  query->footer(
      "The query is decoded from UTF-8 (or --query-encoding cp1252) into the index's Windows-1252 text, as vorn index "
      "build decodes the records of a file with a header row. The record pointers of such a file are its data "
      "rows, from 1.");
  query->callback([options, &common, &run] { run = [options, &common] { runQuery(*options, common); }; });
}

}  // namespace

void addIndexCommand(CLI::App &app, const CommonOptions &common, CommandRun &run) {
  CLI::App *index = app.add_subcommand("index", "Build and query index sequences");
  // Exactly one subcommand must be named, so plain "vorn index" is an error and run is set by a
  // single callback.
  index->require_subcommand(1);
  addBuild(*index, common, run);
  addQuery(*index, common, run);
  addKeptCommands(*index, common, run);
}

}  // namespace vorn::cli
