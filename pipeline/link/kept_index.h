// A kept index: the folder of a reference's index and standardized records
// (reference_file.h), built once and then changed record by record.
//
// The records and the index commit together. The index's state sequence
// holds the generation of its last change; the base file of the records
// names the generation it belongs to, and each entry of the change log the
// generation its change made (reference_file.h). A change appends its entry
// to the log (synced), then changes the index, the generation with it, and
// flushes it under its journal. Whatever instant a process dies, the next
// open finds the index as before the change (its journal rolls it back) or
// after it, and applies the log's entries up to the index's generation: an
// entry after it, of a change that died before the flush, whole or cut
// short, is ignored, and cut off by the next change. An entry the index
// counts that fails its checksum is damage: the open fails, saying to build
// the index again.
//
// Once the log would grow past a quarter of the base file, a change
// compacts instead: it writes all the records after it to
// reference.vrr-new (synced) in place of the entry, flushes the index,
// then renames reference.vrr-new over reference.vrr and removes the log,
// which no longer follows the base. An open that finds the index's
// generation in reference.vrr-new (the compaction's flush completed) takes
// that file, which an update open then renames; one of another generation
// is removed. A change that fails half-way leaves the index unflushed, so
// that its journal takes the change back.
//
// A change that removes records builds the index anew instead, from the
// live records at their numbers, under a temporary name: a fuzzy key
// reaches the stored keys of its bucket page, and pages that deletes left
// split hold fewer keys than those of a build, so that a fuzzy key would
// find less than it finds in an index built from the same records. The
// index is then renamed into place after the change's entry is appended
// (or, compacting, the records written beside), as by a build.
//
// Changes and builds take the lock file reference.lock for their whole
// run, so that they follow one another; one that finds it taken fails.
// A build or a rebuild holds the old index file's lock, as an update open
// would, until the records file is renamed too: a link that opened the old
// file fails at once (another process holds it) instead of finding the
// records of the new one.
//
// Readers open the index read-only (a shared lock): any number of links
// run together, while a change (an exclusive lock) fails at once.
#ifndef VORN_PIPELINE_LINK_KEPT_INDEX_H
#define VORN_PIPELINE_LINK_KEPT_INDEX_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pipeline/index/index_files.h"
#include "pipeline/layout/derived_layout.h"
#include "pipeline/link/reference_file.h"

namespace vorn::pipeline {

constexpr const char *kKeptNewRecords = "reference.vrr-new";
constexpr const char *kStateSequence = "VORNKEPT";
constexpr const char *kKeptChangeLock = "reference.lock";

using IndexSequences = std::vector<std::unique_ptr<IndexSequence>>;

class KeptIndex {
 public:
  // configuration: keptConfiguration of the run's layout; configPath the
  // configuration's file, for messages.
  KeptIndex(std::string folder, std::string configuration, std::string configPath);
  ~KeptIndex();
  KeptIndex(const KeptIndex &) = delete;
  KeptIndex &operator=(const KeptIndex &) = delete;

  std::string cataloguePath() const { return folder_ + "/" + kKeptCatalogue; }
  const std::string &folder() const { return folder_; }
  // Makes the folder and writes its catalogue for a build.
  void writeCatalogue(const DerivedLayout &layout) const;
  // Fails when no build has made the kept index.
  void checkBuilt() const;
  // Before a read-only open: an update that died left a journal, which an
  // update open rolls back; the records file is then settled too.
  void recover();
  // Once the blocking keys' sequences are open on catalogue in access:
  // opens the state sequence, takes the records file of the index's
  // generation, and fails when it was built under another configuration.
  void open(const Catalogue &catalogue, IndexSequence::Access access);
  // A build, into a rebuilt file: the state sequence made anew and no records.
  void create(const Catalogue &catalogue);

  KeptRecords &records() { return records_; }
  const KeptRecords &records() const { return records_; }
  // The number of the live record with id, 0 for none.
  uint32_t liveNumberOf(const std::string &id);
  // Changes of an update open: adds a record (its keys into blocks, the
  // record at the end), or removes a live one (its keys out of blocks, a
  // tombstone in its place). Applied to the index by commit.
  uint32_t add(KeptRecord record);
  void remove(uint32_t number);
  // Sets the links of a record (dedupe mode), kept with the change.
  void relink(uint32_t number, std::vector<uint32_t> links);
  // The keys of the records added are in blocks already (a dedupe change
  // put them there to query them): commit adds none of them.
  void addedKeysIndexed() { added_.clear(); }
  // Whether the changes remove records: then rebuild commits them.
  bool removesRecords() const { return removesRecords_; }
  // Appends the change to the log (or compacting, writes the records of
  // the next generation beside), adds the new records' keys to blocks,
  // moves the state on and flushes the index, then (compacting) renames the
  // records file into place.
  void commit(const IndexSequences &blocks);
  // Commits changes that remove records, once every sequence of the index
  // is closed: the index of the live records and the next generation built
  // under a temporary name, the change appended to the log (or the records
  // written beside), the index (and the records) renamed into place.
  void rebuild(const std::vector<BlockingKey> &blocks);
  // A build: the records of the rebuilt file's generation written beside,
  // before the file is renamed into place; then renamed after it.
  void stageBuild();
  void finishBuild();
  // Closes the state sequence.
  void close();
  // After a failure in the middle of a change: no sequence is flushed.
  void abandon(const IndexSequences &blocks);

 private:
  uint32_t indexGeneration() const;
  void setGeneration(uint32_t from, uint32_t to);
  void settle(uint32_t generation, bool canRename);
  bool takeBase(uint32_t generation, bool canRename, std::string &damage);
  void checkConfiguration() const;
  void addKeys(const IndexSequences &blocks);
  std::vector<uint32_t> relinkedLive() const;
  void stageChange();
  void finishChange();
  void writeLog(const std::string &bytes);
  void writeNewRecords();
  void renameNewRecords();
  std::string path(const char *name) const { return folder_ + "/" + name; }

  std::string folder_;
  std::string configuration_;
  std::string configPath_;
  std::unique_ptr<IndexSequence> state_;
  KeptRecords records_;
  std::unordered_map<std::string, uint32_t> liveIds_;  // made on first use
  bool liveIdsMade_ = false;
  std::vector<uint32_t> added_;    // the numbers of the records added
  std::vector<uint32_t> relinked_;  // those of the records before them whose links were set
  std::vector<uint32_t> removed_;  // those of the records before them removed
  bool removesRecords_ = false;
  size_t committed_ = 0;           // the records the index holds
  uint32_t baseGeneration_ = 0;    // of the base file, which the log follows
  size_t baseBytes_ = 0;           // the base file's length
  size_t logBytes_ = 0;            // the log's header and entries applied; 0: no log of the base
  size_t appended_ = 0;            // the bytes the change appended to the log
  bool compacting_ = false;        // the change writes the records beside
};

// An exclusive lock (flock) of the file at path, made when missing, taken
// at once or refused with the message refusal, and held while it lives.
class KeptLock {
 public:
  KeptLock(const std::string &path, const std::string &refusal);
  ~KeptLock();
  KeptLock(const KeptLock &) = delete;
  KeptLock &operator=(const KeptLock &) = delete;

 private:
  int file_;
};

// Taken by a change or a build of the kept index in folder for its run.
class KeptChangeLock : public KeptLock {
 public:
  explicit KeptChangeLock(const std::string &folder);
};

// Held by a build or a rebuild that replaces the index file of folder: the
// lock of the file it replaces, if there is one, on which a link that
// opened that file fails at once.
std::unique_ptr<KeptLock> lockOutLinks(const std::string &folder);

// The kept index's message for a command refused while another holds it.
std::string keptIndexAdvice(const std::string &configPath);

}  // namespace vorn::pipeline

#endif
