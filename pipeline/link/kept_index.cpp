// Opening, changing and committing a kept index.
#include "pipeline/link/kept_index.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include "pipeline/files/paths.h"
#include "pipeline/files/replacement_file.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/index/index_rebuild.h"
#include "pipeline/layout/derived_files.h"

namespace vorn::pipeline {
namespace {

// Keeps the records of a folder in step with its index through one generation number, held by the
// index's state sequence and by the records. An open reads that number and takes the records that
// reach it. Changes alter the records in memory and note their numbers; commit or rebuild then
// stages them on disk, moves the index to the next generation and lastly puts compacted records in
// place. Staging has to precede the index and the rename has to follow it, or a crash between them
// could leave an index without records of its generation.
constexpr const char *kGenerationKey = "GENERATION";

// Throws when the status of path cannot be read, instead of taking the file for missing.
bool exists(const std::string &path) { return std::filesystem::exists(path); }

// Writes bytes to file from offset at on; false, with errno, on a failure.
bool writeAll(int file, const std::string &bytes, off_t at) {
  size_t written = 0;
  while (written < bytes.size()) {
    // A short write goes on where it stopped: of 10 bytes for offset 100, a step of 4 leaves 6 for
    // offset 104.
    ssize_t step = ::pwrite(file, bytes.data() + written, bytes.size() - written, at + static_cast<off_t>(written));
    if (step < 0 && errno == EINTR) continue;
    // A step of zero counts as a failure too, since going on could loop without end.
    if (step <= 0) return false;
    written += static_cast<size_t>(step);
  }
  return true;
}

// Writes bytes to path and syncs it to the disk.
void writeSynced(const std::string &path, const std::string &bytes) {
  int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) failInput(path + ": cannot write: " + std::strerror(errno));
  // The sync runs only when all the bytes were written.
  bool written = writeAll(file, bytes, 0) && ::fsync(file) == 0;
  int error = errno;
  if (::close(file) != 0 || !written) failInput(path + ": cannot write: " + std::strerror(error));
}

// Makes files created, renamed or removed in folder last through a crash, which syncing the files
// alone does not. It is an extra effort: a folder that cannot be opened or synced is passed over
// without a message.
void syncFolder(const std::string &folder) {
  int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (handle < 0) return;
  ::fsync(handle);
  ::close(handle);
}

// A change compacts once the log would pass this share of the base file.
constexpr size_t kLogShare = 4;

// Generations are record pointers of the state sequence: kept small.
constexpr uint32_t kGenerations = 1u << 20;

// A build's: at random, so that a rebuilt folder's files never take those
// of an earlier build for their own.
uint32_t freshGeneration() {
  std::random_device random;
  return 1 + random() % kGenerations;
}

// Wraps within 1 to kGenerations: 1048575 gives 1048576, which gives 1. Zero does not come up.
uint32_t nextGeneration(uint32_t generation) { return generation >= kGenerations ? 1 : generation + 1; }

}  // namespace

KeptLock::KeptLock(const std::string &path, const std::string &refusal) {
  // flock needs no write access, so the file is opened read-only and its contents stay as they
  // are.
  file_ = ::open(path.c_str(), O_RDONLY | O_CREAT, 0644);
  if (file_ < 0) failInput(path + ": cannot open it to lock it: " + std::strerror(errno));
  // LOCK_NB refuses at once instead of waiting for the holder.
  if (::flock(file_, LOCK_EX | LOCK_NB) == 0) return;
  // Kept before the close, which may set errno itself.
  int error = errno;
  ::close(file_);
  if (error == EWOULDBLOCK) failInput(refusal);
  failInput(path + ": cannot lock: " + std::strerror(error));
}

// Closing the descriptor gives up the lock, unless a forked process still has a copy of it open.
KeptLock::~KeptLock() { ::close(file_); }

std::unique_ptr<KeptLock> lockOutLinks(const std::string &folder) {
  std::string index = folder + "/" + kKeptIndexFile;
  // Without an index file there is nothing a link could have open, so a first build gets no lock;
  // callers must expect null.
  if (!exists(index)) return nullptr;
  return std::make_unique<KeptLock>(index, index + ": another process holds the kept index; nothing was changed: "
                                                   "try again when it has finished");
}

// The comma makes the folder before the base class opens the lock file in it: the open can create
// the file, but not its folder.
KeptChangeLock::KeptChangeLock(const std::string &folder)
    : KeptLock((makeFolders(folder), folder + "/" + kKeptChangeLock),
               folder + ": another process is changing or building the kept index; try again when it has finished") {}

std::string keptIndexAdvice(const std::string &configPath) {
  return "build it again (vorn index build " + configPath + ")";
}

KeptIndex::KeptIndex(std::string folder, std::string configuration, std::string configPath)
    : folder_(std::move(folder)), configuration_(std::move(configuration)), configPath_(std::move(configPath)) {}

KeptIndex::~KeptIndex() = default;

// The state sequence is listed after the blocking keys, at the next number: with 3 blocks its line
// is INDEX 4. A block of the same name in any case is refused before anything is written, as both
// would claim one sequence.
void KeptIndex::writeCatalogue(const DerivedLayout &layout) const {
  for (const BlockingKey &block : layout.blocks)
    if (upperCase(block.index) == kStateSequence)
      failInput(configPath_ + ": the blocking key name " + block.index + " is the kept index's own: name it otherwise");
  makeFolders(folder_);
  writeFile(cataloguePath(), catalogueText(layout, kKeptIndexFile) + "INDEX " +
                                 std::to_string(layout.blocks.size() + 1) + " " + kStateSequence + "\n");
}

void KeptIndex::recover() {
  // No journal means that no update died half-way, and the costlier update open is spared.
  if (!exists(journalOf(path(kKeptIndexFile)))) return;
  Catalogue catalogue(cataloguePath(), keptIndexAdvice(configPath_));
  open(catalogue, IndexSequence::kReadWrite);
  close();
}

void KeptIndex::checkBuilt() const {
  // Either file will do: a first build that died between renaming its index and renaming its
  // records leaves just the new one.
  if (!exists(path(kKeptRecords)) && !exists(path(kKeptNewRecords)))
    failInput(folder_ + ": no kept index is there yet; build it (vorn index build " + configPath_ + ")");
}

void KeptIndex::open(const Catalogue &catalogue, IndexSequence::Access access) {
  checkBuilt();
  state_ = std::make_unique<IndexSequence>(catalogue, kStateSequence, access);
  // Only an update open may rename or remove record files; a read-only one takes them where they
  // lie.
  settle(indexGeneration(), access == IndexSequence::kReadWrite);
  checkConfiguration();
}

void KeptIndex::create(const Catalogue &catalogue) {
  state_ = std::make_unique<IndexSequence>(catalogue, kStateSequence, IndexSequence::kReadWrite);
  state_->recreate();
  // A build starts without records, so their numbers begin at 1 again.
  records_ = {configuration_, freshGeneration(), {}};
  state_->insert(kGenerationKey, records_.generation);
}

uint32_t KeptIndex::indexGeneration() const {
  KeyQuery query;
  query.add(state_->handle(), kStateSequence, kGenerationKey, false);
  std::vector<uint32_t> found = state_->query(query, 0, 2);
  // Exactly one generation must be stored; with none or several, no records could be matched to
  // the index.
  if (found.size() != 1)
    failInput(path(kKeptIndexFile) + ": the kept index has no state; " + keptIndexAdvice(configPath_));
  return found[0];
}

// Takes the records of generation: the base file with the log's entries
// applied, or the new base file left by a compaction or a build whose index
// was put in place.
void KeptIndex::settle(uint32_t generation, bool canRename) {
  std::string damage;
  // Damage in the log is not reported yet, because the new base file may hold the generation
  // without needing the log.
  if (exists(path(kKeptRecords)) && takeBase(generation, canRename, damage)) return;
  std::string next = path(kKeptNewRecords);
  if (exists(next)) {
    // Replaces whatever takeBase left in records_ when it fell short of the generation.
    records_ = readKeptRecords(next);
    if (records_.generation == generation) {
      baseGeneration_ = generation;
      baseBytes_ = std::filesystem::file_size(next);
      // The new base file holds the whole change already, so no log entry counts on top of it.
      logBytes_ = 0;
      committed_ = records_.records.size();
      if (canRename) renameNewRecords();
      return;
    }
  }
  if (!damage.empty())
    failInput(path(kKeptLog) + ": the change log of the kept records is damaged (" + damage + "); " +
              keptIndexAdvice(configPath_));
  failInput(path(kKeptRecords) + ": the kept records do not belong to the index beside them; " +
            keptIndexAdvice(configPath_));
}

// Reads the base file and applies the log; whether that reaches generation.
// An update open then removes a new base file of another generation, which
// would otherwise pass for the records of the change after.
bool KeptIndex::takeBase(uint32_t generation, bool canRename, std::string &damage) {
  std::string base = path(kKeptRecords);
  records_ = readKeptRecords(base);
  baseGeneration_ = records_.generation;
  baseBytes_ = std::filesystem::file_size(base);
  KeptLogRead log = applyKeptLog(path(kKeptLog), records_, generation);
  damage = log.damage;
  // The log is applied up to generation at most; stopping short of it means these files are not
  // the index's.
  if (records_.generation != generation) return false;
  logBytes_ = log.applied;
  // Tombstones count too, as they keep their numbers.
  committed_ = records_.records.size();
  // The folder is synced only when a file was there to remove.
  if (canRename && std::remove(path(kKeptNewRecords).c_str()) == 0) syncFolder(folder_);
  return true;
}

void KeptIndex::checkConfiguration() const {
  if (records_.configuration == configuration_) return;
  failInput(folder_ + ": the kept index was built under another configuration: " +
            configurationDifference(records_.configuration, configuration_) + " differ from " + configPath_ +
            "; " + keptIndexAdvice(configPath_));
}

// The map is made on the first call and from then on kept up by add and remove. Record numbers are
// positions plus one, which leaves 0 free to mean that no live record has the id.
uint32_t KeptIndex::liveNumberOf(const std::string &id) {
  if (!liveIdsMade_) {
    liveIds_.reserve(records_.records.size());
    for (size_t r = 0; r < records_.records.size(); ++r)
      if (records_.records[r].live) liveIds_[records_.records[r].id] = static_cast<uint32_t>(r + 1);
  }
  liveIdsMade_ = true;
  auto found = liveIds_.find(id);
  return found == liveIds_.end() ? 0 : found->second;
}

// New records go at the end, so the numbers already in the index stay valid: after 10 records,
// tombstones included, the next is 11.
uint32_t KeptIndex::add(KeptRecord record) {
  records_.records.push_back(std::move(record));
  uint32_t number = static_cast<uint32_t>(records_.records.size());
  if (liveIdsMade_) liveIds_[records_.records.back().id] = number;
  added_.push_back(number);
  return number;
}

void KeptIndex::remove(uint32_t number) {
  // at throws for a number outside the records, 0 included.
  KeptRecord &record = records_.records.at(number - 1);
  // Erases by id, so a replacement has to be added after the old record is removed; the other way
  // round, the new one's entry would go.
  liveIds_.erase(record.id);
  // Emptied keys keep their count, and the loops that insert keys skip empty ones, so a tombstone
  // gets no index entry.
  record.keys.assign(record.keys.size(), std::string());
  record.text.clear();
  record.links.clear();
  record.live = false;
  // A record added by this same change is not in the committed records, so there is no earlier one
  // for the log to remove.
  if (number <= committed_) removed_.push_back(number);
  removesRecords_ = true;
}

void KeptIndex::relink(uint32_t number, std::vector<uint32_t> links) {
  std::vector<uint32_t> &kept = records_.records.at(number - 1).links;
  // Unchanged links are not noted, which keeps them out of the log entry when all the records are
  // relinked.
  if (kept == links) return;
  kept = std::move(links);
  if (number <= committed_) relinked_.push_back(number);
}

// A record may be relinked twice, or relinked and then removed: 7, 3, 7 with 3 removed gives just
// 7.
std::vector<uint32_t> KeptIndex::relinkedLive() const {
  std::vector<uint32_t> live;
  for (uint32_t number : relinked_)
    if (records_.records[number - 1].live) live.push_back(number);
  std::sort(live.begin(), live.end());
  live.erase(std::unique(live.begin(), live.end()), live.end());
  return live;
}

void KeptIndex::addKeys(const IndexSequences &blocks) {
  for (uint32_t number : added_) {
    const std::vector<std::string> &keys = records_.records[number - 1].keys;
    for (size_t b = 0; b < keys.size(); ++b)
      if (!keys[b].empty()) blocks[b]->insert(keys[b], number);
  }
  for (const auto &block : blocks) block->flushCache();
}

void KeptIndex::setGeneration(uint32_t from, uint32_t to) {
  // The old generation goes out first, as indexGeneration accepts a single one.
  state_->remove(kGenerationKey, from);
  state_->insert(kGenerationKey, to);
  state_->flushCache();
}

// The change to records_.generation, before the index is flushed or put
// in place: its entry appended to the log, or compacting, the records
// written beside.
void KeptIndex::stageChange() {
  std::string bytes = keptLogEntry(records_, committed_, removed_, relinkedLive());
  // The first entry on a base needs the header, which ties the log to that base by generation and
  // checksum. Its bytes count towards the share below.
  if (logBytes_ == 0) bytes = keptLogHeader(baseGeneration_, records_.checksum) + bytes;
  // With a base of 4000 bytes and a log of 900, an entry of 100 is still appended (1000 times 4 is
  // 4000), while one of 101 compacts.
  compacting_ = (logBytes_ + bytes.size()) * kLogShare > baseBytes_;
  appended_ = compacting_ ? 0 : bytes.size();
  if (!compacting_) {
    writeLog(bytes);
    return;
  }
  // The entries that follow those applied, of changes that died, would
  // pass for this change's if they stayed until the rename.
  if (logBytes_ > 0) writeLog({});
  writeNewRecords();
}

// Once the index is flushed or in place.
void KeptIndex::finishChange() {
  if (compacting_) renameNewRecords();
  // After a compaction the rename has set logBytes_ to 0 and appended_ is 0, so the next change
  // begins a log anew.
  logBytes_ += appended_;
  committed_ = records_.records.size();
  added_.clear();
  removed_.clear();
  relinked_.clear();
}

// Writes bytes after the entries applied, cutting off any that follow, and
// syncs the log; without a log of the base, bytes (its header first) make
// it anew.
void KeptIndex::writeLog(const std::string &bytes) {
  std::string log = path(kKeptLog);
  bool fresh = logBytes_ == 0;
  int file = ::open(log.c_str(), O_WRONLY | O_CREAT | (fresh ? O_TRUNC : 0), 0644);
  if (file < 0) failInput(log + ": cannot write: " + std::strerror(errno));
  off_t at = static_cast<off_t>(logBytes_);
  // Cutting comes before writing, so that no rest of a longer dead entry follows the new one.
  bool written = ::ftruncate(file, at) == 0 && writeAll(file, bytes, at) && ::fsync(file) == 0;
  int error = errno;
  if (::close(file) != 0 || !written) failInput(log + ": cannot write: " + std::strerror(error));
  // A log just created needs its name in the folder synced as well as its bytes.
  if (fresh) syncFolder(folder_);
}

void KeptIndex::writeNewRecords() {
  std::string bytes = keptRecordsBytes(records_);
  writeSynced(path(kKeptNewRecords), bytes);
  // The header of the next log names this checksum, so it must be that of the bytes just written.
  records_.checksum = keptRecordsChecksum(bytes);
  baseBytes_ = bytes.size();
}

// The new base file in place; the log, which follows the old one, goes.
void KeptIndex::renameNewRecords() {
  std::string next = path(kKeptNewRecords);
  if (std::rename(next.c_str(), path(kKeptRecords).c_str()) != 0)
    failInput(next + ": cannot rename it to " + kKeptRecords + ": " + std::strerror(errno));
  // Removed after the rename, since until then the old base needs it. That there may be no log is
  // not an error.
  std::remove(path(kKeptLog).c_str());
  syncFolder(folder_);
  baseGeneration_ = records_.generation;
  logBytes_ = 0;
}

void KeptIndex::commit(const IndexSequences &blocks) {
  uint32_t before = records_.generation;
  // Set before staging, because the entry or the new base file carries the generation it leads to.
  records_.generation = nextGeneration(before);
  stageChange();
  addKeys(blocks);
  setGeneration(before, records_.generation);
  // The change counts from this flush on; until then a crash leaves the index at the generation
  // before.
  state_->flush();
  finishChange();
}

void KeptIndex::rebuild(const std::vector<BlockingKey> &blocks) {
  // Held until the function returns, past the renaming of both the index and the records.
  std::unique_ptr<KeptLock> links = lockOutLinks(folder_);
  Catalogue catalogue(cataloguePath(), keptIndexAdvice(configPath_));
  std::vector<std::string> names;
  for (const BlockingKey &block : blocks) names.push_back(block.index);
  names.push_back(kStateSequence);
  IndexRebuild rebuilt(catalogue, names);
  IndexSequences sequences;
  for (const BlockingKey &block : blocks) {
    sequences.push_back(std::make_unique<IndexSequence>(catalogue, block.index, IndexSequence::kReadWrite,
                                                        block.keyType, block.keyLength));
    sequences.back()->recreate();
  }
  records_.generation = nextGeneration(records_.generation);
  state_ = std::make_unique<IndexSequence>(catalogue, kStateSequence, IndexSequence::kReadWrite);
  state_->recreate();
  state_->insert(kGenerationKey, records_.generation);
  // Added records are among these, so addKeys is not called. Live records keep their numbers,
  // leaving gaps at tombstones.
  for (size_t r = 0; r < records_.records.size(); ++r) {
    const KeptRecord &record = records_.records[r];
    for (size_t b = 0; record.live && b < record.keys.size(); ++b)
      if (!record.keys[b].empty()) sequences[b]->insert(record.keys[b], static_cast<uint32_t>(r + 1));
  }
  // On disk before rebuilt.commit puts an index of the new generation in place.
  stageChange();
  // The sequences are closed first, so that the file is complete when it is renamed.
  for (const auto &sequence : sequences) sequence->close();
  close();
  rebuilt.commit();
  finishChange();
  removesRecords_ = false;
}

// A build writes a whole base file and no log entry. The caller puts the index in place between
// this and finishBuild.
void KeptIndex::stageBuild() {
  writeNewRecords();
  close();
}

void KeptIndex::finishBuild() { renameNewRecords(); }

// May be called again, or with no state sequence open.
void KeptIndex::close() {
  if (state_) state_->close();
  state_.reset();
}

// The records in memory keep the failed change, so this object should not be used for another.
void KeptIndex::abandon(const IndexSequences &blocks) {
  for (const auto &block : blocks) block->abandon();
  if (state_) state_->abandon();
}

}  // namespace vorn::pipeline
