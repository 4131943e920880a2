// Building, changing and describing a kept index.
#include "pipeline/link/kept_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <unordered_map>

#include "pipeline/files/delimited_reader.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/link/link_run.h"
#include "pipeline/link/parallel_link.h"

namespace vorn::pipeline {
namespace {

// Runs change on a link run over the kept index opened for update, then
// commits it; a failure before the commit leaves the index unflushed. A
// change that removes records is committed by building the index anew.
void changeKept(LinkRun &run, const std::string &folder, const std::function<void(KeptIndex &)> &change) {
  // Taken before the index is opened and held until the return, so that no other change comes
  // between the open and a rebuild.
  KeptChangeLock lock(folder);
  run.openReference(folder, IndexSequence::kReadWrite);
  KeptIndex &kept = *run.keptIndex();
  try {
    change(kept);
    // A change with removals writes nothing here; its commit waits until the sequences are closed.
    if (!kept.removesRecords()) kept.commit(run.indexes());
  } catch (...) {
    // Covers a failure in the change as well as one in commit, then passes the error on.
    kept.abandon(run.indexes());
    throw;
  }
  // Closes the run's sequences, as rebuild needs them closed before it replaces the index file.
  run.finish();
  if (kept.removesRecords()) kept.rebuild(run.layout()->blocks);
}

// Applies change to the kept index; in dedupe mode with every record's
// links brought up to date in jobs workers, the pairs with records added
// handed to take, and what it paired again counted.
void applyChange(LinkRun &run, KeptIndex &kept, KeptDedupeChange change, int jobs, const PairsTake &take,
                 KeptChange &counts) {
  bool keysIndexed = false;
  if (run.isDedupe()) {
    KeptRelink relink = run.relinkKept(change, jobs, take);
    KeptLinks &links = relink.links;
    // The links come in the order of the kept records, tombstones included, then the added ones:
    // with 10 kept and 2 added, places 0 to 9 go to numbers 1 to 10 and places 10 and 11 to the
    // added. This must run before any add, which would shift that border.
    for (size_t r = 0; r < kept.records().records.size(); ++r) kept.relink(static_cast<uint32_t>(r + 1), std::move(links[r]));
    for (size_t a = 0; a < change.added.size(); ++a)
      change.added[a].links = std::move(links[kept.records().records.size() + a]);
    counts.pairedAgain = relink.pairedAgain;
    counts.live = relink.live;
    counts.wholeDedupe = relink.wholeDedupe;
    counts.wholeDedupeShare = relink.wholeDedupeShare;
    keysIndexed = relink.keysIndexed;
  }
  // Removing follows relinking, so that a removed record ends without links, and precedes adding,
  // so that a replaced id leads to its new record.
  for (uint32_t number : change.removed) kept.remove(number);
  for (KeptRecord &record : change.added) kept.add(std::move(record));
  // Comes after the adds, which fill the list that this empties.
  if (keysIndexed) kept.addedKeysIndexed();
}

// A dedupe build: every record's links, from the dedupe of the records in
// jobs workers.
void linkBuiltRecords(LinkRun &run, int jobs) {
  // The state sequence is closed (its generation flushed): the workers
  // inherit no sequence open.
  run.keptIndex()->close();
  std::vector<std::pair<long, long>> links;
  // Pairs that were scored but are not links are dropped here.
  dedupeInWorkers(run, jobs, [&links](const std::vector<ScoredPair> &pairs) {
    for (const ScoredPair &pair : pairs)
      if (pair.isLink) links.push_back({pair.first, pair.second});
  });
  run.keepLinks(linksOfPairs(run.records(), links));
}

}  // namespace

// Returns a reference into config, so that a caller can point the table at another file.
RecordFileConfig &keptTable(ColumnConfig &config) { return config.dedupe ? config.records : config.reference; }

std::string keptFolderOf(const ColumnConfig &config) {
  if (config.index.empty())
    failUsage(config.path + ": it names no kept index: add index = \"FOLDER\" to it (a folder for the index)");
  return config.index;
}

KeptChange buildKeptIndex(const ColumnConfig &config, ProgressSink &progress, int jobs) {
  LinkRun run(config, TrueIdPairs(), progress);
  return buildKeptIndex(run, keptFolderOf(config), true, jobs);
}

KeptChange buildKeptIndex(LinkRun &run, const std::string &folder, bool linking, int jobs) {
  KeptChangeLock lock(folder);
  // Null on a first build. Otherwise links are kept off the old index until this returns, after
  // run.finish.
  std::unique_ptr<KeptLock> links = lockOutLinks(folder);
  run.keepReference(folder);
  run.indexReference();
  // The links have to be known before run.finish ends the build. A caller that passes linking as
  // false gets a build without them.
  if (run.isDedupe() && linking) linkBuiltRecords(run, jobs);
  run.finish();
  KeptChange change;
  // A build starts from nothing, so all its records count as added.
  change.records = change.added = run.counts().referenceRecords;
  return change;
}

KeptChange addToKeptIndex(const ColumnConfig &config, const std::string &file, bool replacing, ProgressSink &progress,
                          int jobs) {
  ColumnConfig adding = config;
  // Changes the copy alone: the new records are read from file, while the folder still comes from
  // config.
  keptTable(adding).path = file;
  LinkRun run(adding, TrueIdPairs(), progress);
  return addToKeptIndex(run, keptFolderOf(config), file, replacing, [](const std::vector<ScoredPair> &) {},
                        kReplaceAdvice, jobs);
}

KeptChange addToKeptIndex(LinkRun &run, const std::string &folder, const std::string &source, bool replacing,
                          const std::string &replaceAdvice) {
  return addToKeptIndex(run, folder, source, replacing, [](const std::vector<ScoredPair> &) {}, replaceAdvice);
}

KeptChange addToKeptIndex(LinkRun &run, const std::string &folder, const std::string &source, bool replacing,
                          const PairsTake &take, const std::string &replaceAdvice, int jobs) {
  KeptChange counts;
  changeKept(run, folder, [&](KeptIndex &kept) {
    KeptDedupeChange change;
    std::set<std::string> seen;
    // The whole source is read and checked before applyChange touches the kept index, so a bad id
    // late in it leaves nothing half added.
    run.standardizeReference([&](KeptRecord record) {
      ++counts.records;
      // An id twice in the source fails even when replacing, as neither record could be preferred.
      if (!seen.insert(record.id).second)
        failInput(source + ": the id " + record.id + " comes twice; nothing was added");
      if (uint32_t number = kept.liveNumberOf(record.id)) {
        if (!replacing)
          failInput(source + ": the id " + record.id + " is in the kept index already; " + replaceAdvice +
                    "; nothing was added");
        // The old number becomes a tombstone and the record gets a new one: replacing number 5 of
        // 10 removes 5 and adds 11. It counts as both replaced and added.
        change.removed.push_back(number);
        ++counts.replaced;
      }
      change.added.push_back(std::move(record));
      ++counts.added;
    });
    applyChange(run, kept, std::move(change), jobs, take, counts);
  });
  return counts;
}

KeptChange removeFromKeptIndex(const ColumnConfig &config, const std::vector<std::string> &ids, ProgressSink &progress,
                               int jobs) {
  LinkRun run(config, TrueIdPairs(), progress);
  return removeFromKeptIndex(run, keptFolderOf(config), ids, jobs);
}

KeptChange removeFromKeptIndex(LinkRun &run, const std::string &folder, const std::vector<std::string> &ids, int jobs) {
  KeptChange counts;
  changeKept(run, folder, [&](KeptIndex &kept) {
    KeptDedupeChange change;
    std::set<uint32_t> removing;
    for (const std::string &id : ids) {
      ++counts.records;
      uint32_t number = kept.liveNumberOf(id);
      // Nothing is removed until all the ids are checked, so liveNumberOf would still find an id
      // given twice; the set catches it, and it fails as an unknown one does.
      if (number == 0 || !removing.insert(number).second)
        failInput("the id " + id + " is not in the kept index " + kept.folder() + "; nothing was removed");
      change.removed.push_back(number);
      ++counts.removed;
    }
    // Removing adds no records, so there are no pairs with added records to hand on.
    applyChange(run, kept, std::move(change), jobs, [](const std::vector<ScoredPair> &) {}, counts);
  });
  return counts;
}

// With a column name the file is read as a delimited table and its blank values are kept; without
// one, each line is an id and blank lines are skipped. Both trim the ids.
std::vector<std::string> readIds(const std::string &path, const std::string &column) {
  std::vector<std::string> ids;
  if (!column.empty()) {
    DelimitedReader reader(path);
    size_t at = reader.column(column);
    DelimitedRecord record;
    while (reader.next(record)) ids.push_back(trim(record.fields[at]));
    return ids;
  }
  std::ifstream file(path);
  if (!file) failInput(path + ": cannot open the file of ids");
  for (std::string line; std::getline(file, line);) {
    std::string id = trim(line);
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

KeptFigures keptIndexFigures(const ColumnConfig &config, size_t top) {
  // Declared before the run, which is given it by reference, so that it outlives the run.
  NoProgress progress;
  LinkRun run(config, TrueIdPairs(), progress);
  return keptIndexFigures(run, keptFolderOf(config), top);
}

void checkKeptIndex(LinkRun &run, const std::string &folder) {
  // The open is the check: an index that openReference refuses fails here, and the records are not
  // used further.
  run.openReference(folder);
  run.finish();
}

KeptFigures keptIndexFigures(LinkRun &run, const std::string &folder, size_t top) {
  run.openReference(folder);
  const KeptRecords &records = run.keptIndex()->records();
  KeptFigures figures;
  const std::vector<BlockingKey> &blocks = run.layout()->blocks;
  // The views point into the records' own keys, so the records must stay unchanged while these
  // counts are in use.
  std::vector<std::unordered_map<std::string_view, long>> sizes(blocks.size());
  for (const KeptRecord &record : records.records) {
    // Tombstones count as removed and, with their keys emptied, add to no block.
    ++(record.live ? figures.live : figures.removed);
    for (size_t b = 0; b < record.keys.size() && b < sizes.size(); ++b)
      if (!record.keys[b].empty()) ++sizes[b][record.keys[b]];
  }
  // The largest blocks first, those of a size by key.
  auto larger = [](const auto &a, const auto &b) { return a.second != b.second ? a.second > b.second : a.first < b.first; };
  for (size_t b = 0; b < blocks.size(); ++b) {
    std::vector<std::pair<std::string_view, long>> largest(sizes[b].begin(), sizes[b].end());
    // Sorting must not reach past the end: a top of 5 with 3 keys shows 3.
    size_t shown = std::min(top, largest.size());
    // Puts just the shown blocks in order, which is cheaper than sorting all the keys of a large
    // index.
    std::partial_sort(largest.begin(), largest.begin() + static_cast<long>(shown), largest.end(), larger);
    // The second figure is the number of distinct keys, not of records.
    KeptBlockFigures block = {blocks[b].index, static_cast<long>(sizes[b].size()), {}};
    for (size_t l = 0; l < shown; ++l) block.largest.emplace_back(largest[l].first, largest[l].second);
    figures.blocks.push_back(std::move(block));
  }
  for (const char *name : {kKeptCatalogue, kKeptIndexFile, kKeptRecords, kKeptLog}) {
    std::error_code error;
    auto bytes = std::filesystem::file_size(run.keptIndex()->folder() + "/" + name, error);
    // A missing log is normal, after a build or a compaction, and is left out; another missing
    // file is listed with a length of -1.
    if (name != kKeptLog || !error) figures.files.push_back({name, error ? -1 : static_cast<long>(bytes)});
  }
  // Comes last, since the figures are read from the records of the open run.
  run.finish();
  return figures;
}

}  // namespace vorn::pipeline
