// The runs over a kept index named by a configuration (index = "PATH"):
// building it from the reference (or the records of a dedupe run), adding
// and removing records, and its figures.
#ifndef VORN_PIPELINE_LINK_KEPT_RUN_H
#define VORN_PIPELINE_LINK_KEPT_RUN_H

#include <string>
#include <vector>

#include "pipeline/config/column_config.h"
#include "pipeline/host/progress_sink.h"
#include "pipeline/link/link_run.h"

namespace vorn::pipeline {

struct KeptChange {
  long records = 0;   // records read, or ids read
  long added = 0;
  long replaced = 0;  // with replacing: live records of the same id removed first
  long removed = 0;
  // Dedupe mode: the records the change paired again of the live records
  // after it, all of them where it paired them in one dedupe of all.
  long pairedAgain = 0;
  long live = 0;
  bool wholeDedupe = false;
  double wholeDedupeShare = 0;  // past which it would
};

struct KeptBlockFigures {
  std::string name;
  long keys = 0;                          // distinct keys of the live records
  std::vector<std::pair<std::string, long>> largest;  // the largest blocks, key and records
};

struct KeptFigures {
  long live = 0;
  long removed = 0;
  std::vector<KeptBlockFigures> blocks;
  std::vector<std::pair<std::string, long>> files;  // name and bytes
};

// The file table of the records a kept index holds: [reference], or
// [records] in dedupe mode.
RecordFileConfig &keptTable(ColumnConfig &config);
// The folder the configuration names, else an error saying to name one.
std::string keptFolderOf(const ColumnConfig &config);

// Builds the kept index anew from the configuration's reference file.
// In dedupe mode the records are paired in jobs workers (here and in the
// changes below; one: in this process).
KeptChange buildKeptIndex(const ColumnConfig &config, ProgressSink &progress, int jobs = 1);
// The same from the reference table that run reads, into folder. In dedupe
// mode the records are deduplicated and their links kept, unless not
// linking: a store of the records for ranged dedupe passes
// (LinkRun::dedupeRecords over a range), which no change may follow.
KeptChange buildKeptIndex(LinkRun &run, const std::string &folder, bool linking = true, int jobs = 1);
// Standardizes and indexes the records of file (the reference's columns);
// an id that is live already is an error unless replacing, which removes
// the record first (the new one takes a new number).
KeptChange addToKeptIndex(const ColumnConfig &config, const std::string &file, bool replacing, ProgressSink &progress,
                          int jobs = 1);
// The command's words, in the error on an id that the index has already,
// for the ways past it.
constexpr const char *kReplaceAdvice = "give --replace to replace its record, or remove it first (vorn index remove)";
// The same for the records of the reference table that run reads, named
// source in messages, into the kept index in folder. A failure leaves the
// index as it was and nothing of it open.
// The error on an id that the index has already ends with the host's
// replaceAdvice.
KeptChange addToKeptIndex(LinkRun &run, const std::string &folder, const std::string &source, bool replacing,
                          const std::string &replaceAdvice = kReplaceAdvice);
// In dedupe mode every change (adding, removing) brings the links of all
// the kept records up to date (kept_dedupe.h); adding hands the scored
// pairs of each record added, with kept records and with one another, to
// take.
using PairsTake = std::function<void(const std::vector<ScoredPair> &)>;
KeptChange addToKeptIndex(LinkRun &run, const std::string &folder, const std::string &source, bool replacing,
                          const PairsTake &take, const std::string &replaceAdvice = kReplaceAdvice, int jobs = 1);
// Removes the live records of ids; an id that no live record has is an
// error, and nothing is removed.
KeptChange removeFromKeptIndex(const ColumnConfig &config, const std::vector<std::string> &ids, ProgressSink &progress,
                               int jobs = 1);
KeptChange removeFromKeptIndex(LinkRun &run, const std::string &folder, const std::vector<std::string> &ids,
                               int jobs = 1);
// The ids of a file: one a line, or with column, a CSV's column of that name.
std::vector<std::string> readIds(const std::string &path, const std::string &column);
// Opens the kept index in folder as a link does, and closes it: a folder
// without one, or one built under another configuration, is an error.
void checkKeptIndex(LinkRun &run, const std::string &folder);
// The figures of the kept index; the largest blocks, at most top of them.
KeptFigures keptIndexFigures(const ColumnConfig &config, size_t top);
KeptFigures keptIndexFigures(LinkRun &run, const std::string &folder, size_t top);

}  // namespace vorn::pipeline

#endif
