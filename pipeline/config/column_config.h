// The link configuration by column names: the standardizers by name, the
// columns of each file that feed each process and the pass-through fields,
// the comparisons and the blocking keys naming fields. What the names stand
// for (columns of a header, fields of a standardizer's dictionary) is
// checked where they are read; each keeps its line for those messages.
#ifndef VORN_PIPELINE_CONFIG_COLUMN_CONFIG_H
#define VORN_PIPELINE_CONFIG_COLUMN_CONFIG_H

#include <map>
#include <string>
#include <vector>

#include "pipeline/text/library_text.h"

namespace vorn::pipeline {

// The share of live records past which a kept dedupe change dedupes them
// all (whole_dedupe_share): from measurement, where pairing again each
// record costs more than pairing it in one dedupe.
constexpr double kWholeDedupeShare = 0.5;

// Columns 1-based, both included.
struct ColumnRange {
  int first = 0;
  int last = 0;
};

// One key of a file's columns table: a process's input, or a pass-through
// field, and where its value comes from.
struct ColumnSource {
  std::string key;
  std::vector<std::string> names;   // delimited files: the columns, joined with one blank
  std::vector<ColumnRange> ranges;  // fixed files
  long line = 0;
};

// One file of records: [input], [reference] or [records].
struct RecordFileConfig {
  std::string table;  // the table's name, for messages
  std::string path;   // "-": standard input; empty: rows the host hands over
  bool fixed = false;
  char separator = ',';
  InputEncoding encoding = InputEncoding::kUtf8;
  std::string idColumn;  // empty: the record's number; a range for fixed files
  ColumnRange idRange;
  bool ragged = false;
  std::vector<ColumnSource> columns;
  long line = 0;  // of the table
};

struct StandardizerChoice {
  std::string process;
  std::string standardizer;  // a name, or a path from the configuration's folder
  long line = 0;
};

struct FieldWidth {
  std::string field;
  int width = 40;
  long line = 0;
};

struct ComparisonConfig {
  std::string field;
  std::string against;  // empty: the same field
  std::string method;
  double m = 0;
  double u = 0;
  std::vector<double> params;
  long line = 0;
};

// A blocking key part: a field, perhaps with characters [a-b] of it.
struct FieldKeyPart {
  std::string field;
  int cutFirst = 0;
  int cutLast = 0;
  std::string text;
};

struct FieldBlock {
  std::string index;
  std::vector<FieldKeyPart> key;
  char keyType = 'R';
  char keyLength = 'S';
  bool fuzzy = false;
  long line = 0;
};

// What the first two columns of a dedupe run's truth file hold.
enum class TruthKind {
  kFromHeader,  // labels when the second column's name says so, else pairs
  kPairs,       // two ids of one entity
  kLabels,      // an id and its entity
};

struct ColumnConfig {
  std::string path;
  bool dedupe = false;
  std::string output;    // empty: standard output
  std::string truth;     // empty: none
  TruthKind truthKind = TruthKind::kFromHeader;
  std::string clusters;  // each record's cluster; empty: none
  std::string index;     // the folder of a kept index (kept_index.h); empty: none
  bool oneToOne = false;  // link mode: each record in at most one link
  float cutoff = 0;
  double matchShare = 0;  // of true pairs among the candidates, as vorn train writes it; 0: none
  bool missingHalf = false;
  long maxCandidates = 32767;
  float fuzzyThreshold = 0;
  long maxBlock = 1000;  // a key whose block has more records is skipped for the record
  // A kept dedupe change that would pair again more than this share of the
  // live records dedupes them all at once instead: the same links.
  double wholeDedupeShare = kWholeDedupeShare;
  std::vector<StandardizerChoice> standardizers;
  RecordFileConfig input;      // link mode
  RecordFileConfig reference;  // link mode
  RecordFileConfig records;    // dedupe mode
  std::vector<FieldWidth> widths;
  std::vector<ComparisonConfig> comparisons;
  std::vector<FieldBlock> blocks;

  bool isProcess(const std::string &key) const;
  // The width kept of a pass-through field.
  int widthOf(const std::string &field) const;
};

// Whether the file at path is of the form by column names; a file mixing
// keys of both forms is an error naming one of each.
bool isColumnConfig(const std::string &path);

// Reads and checks the file; a fault gives its line.
ColumnConfig readColumnConfig(const std::string &path);

// What a host gives in place of the 'file' of a file table, by the table's
// name ("input", "reference", "records"): a path, or "" for rows the host
// hands over itself. Such a table needs no 'file'.
using HostFiles = std::map<std::string, std::string>;

// Reads and checks the text of a configuration by column names; path names
// it in messages, and the paths in it are taken from path's folder.
ColumnConfig readColumnConfigText(const std::string &text, const std::string &path, const HostFiles &files);

// "1-30" or "31": columns of a fixed file. Throws std::invalid_argument.
ColumnRange parseColumnRange(const std::string &text);

}  // namespace vorn::pipeline

#endif
