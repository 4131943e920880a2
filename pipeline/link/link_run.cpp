// The passes of a link run.
#include "pipeline/link/link_run.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/link/file_record_source.h"
#include "pipeline/link/reference_file.h"

namespace vorn::pipeline {
namespace {

// Ends the errors of the catalogue that openIndexes opens and of a record number that referenceAt
// cannot resolve.
constexpr const char *kRepairAdvice = "delete it and run vorn link again";

// How many records have each key value.
void countValues(ValueCounts &counts, const std::vector<std::string> &keys) {
  // keys[b] belongs to block b, so counts needs an entry for each block. An empty key means the
  // record has none for that block and is not counted, or records without a key would look like
  // one large block.
  for (size_t b = 0; b < keys.size(); ++b)
    if (!keys[b].empty()) ++counts[b][keys[b]];
}

}  // namespace

std::unique_ptr<RecordSource> openFileSource(const RecordFileConfig &file, const DerivedLayout &layout, TextCodec &codec) {
  return std::make_unique<FileRecordSource>(file, layout, codec);
}

// Adds the counts of another pass over input records to these. referenceRecords, cutValues and
// invalidBytes are left alone; addSourceCounts adds the last two from the sources.
void LinkCounts::addInputPass(const LinkCounts &other) {
  inputRecords += other.inputRecords;
  candidatePairs += other.candidatePairs;
  casesCut += other.casesCut;
  links += other.links;
  trueLinks += other.trueLinks;
  // The longer list decides the size: with 2 blocks here and 3 in other, a third with zero counts
  // is made before the loop adds to it.
  blocks.resize(std::max(blocks.size(), other.blocks.size()));
  for (size_t b = 0; b < other.blocks.size(); ++b) {
    blocks[b].candidatePairs += other.blocks[b].candidatePairs;
    blocks[b].skippedRecords += other.blocks[b].skippedRecords;
  }
}

// A run without a layout: feed_ stays null, and the other methods take that to mean that records
// go by their numbers instead of ids.
LinkRun::LinkRun(LinkConfig config, TruePairs truth, ProgressSink &progress)
    : config_(std::move(config)), truth_(std::move(truth)), progress_(&progress) {
  load();
}

// Each step uses the one before: the layout gives the derived files, and they give config_.
// Members are initialized in the order the class declares them, not the order here, so the
// declarations must keep layout_, derivedFiles_ and config_ in this order.
LinkRun::LinkRun(const ColumnConfig &config, TrueIdPairs truth, ProgressSink &progress, const SourceOpener &open)
    : layout_(std::make_unique<DerivedLayout>(deriveLayout(config))),
      derivedFiles_(std::make_unique<DerivedFiles>(*layout_)),
      config_(derivedFiles_->linkConfig(config)),
      truthIds_(std::move(truth)),
      progress_(&progress),
      codec_(std::make_unique<TextCodec>()) {
  // A dedupe run treats its records as the reference and opens no input source, so inputSource_
  // stays null and must be tested before use.
  referenceSource_ = open(config.dedupe ? config.records : config.reference, *layout_, *codec_);
  if (!config.dedupe) inputSource_ = open(config.input, *layout_, *codec_);
  inputFile_ = config.input;
  referenceFile_ = config.dedupe ? config.records : config.reference;
  // Dedupe needs each record's blocking keys after indexing too; addReference drops them
  // otherwise.
  keepingKeys_ = config.dedupe;
  wholeDedupeShare_ = config.wholeDedupeShare;
  feed_ = std::make_unique<RecordFeed>(referenceSource_.get());
  load();
}

// Shared end of both constructors. The dictionary is loaded before the matcher is made, as the
// matcher is given the context of caseKeys_.
void LinkRun::load() {
  spec_ = std::make_unique<SpecFile>(config_.spec);
  dictName_ = dictionaryNameOf(config_.dictionary);
  caseKeys_.loadDictionary(dictName_, config_.dictionary);
  matcher_ = std::make_unique<Matcher>(caseKeys_.context(), config_.rules, dictName_);
  // The configuration's cutoff goes before that of the rules; a negative one, from either, counts
  // as missing and stops the run.
  cutoff_ = config_.hasCutoff ? config_.cutoff : matcher_->cutoff();
  if (cutoff_ < 0)
    failInput(config_.rules + ": the rules have no CUTOFF; give one there or as cutoff in " + config_.path);
  // One entry for each block, so that later code can index these by block number without a check.
  counts_.blocks.resize(config_.blocks.size());
  referenceValues_.resize(config_.blocks.size());
  inputValues_.resize(config_.blocks.size());
}

// Starts a build: the sequences are made anew under an IndexRebuild that finish commits. indexes_
// gets one sequence for each block, in the order of config_.blocks, and the rest of the run relies
// on indexes_[b] being that of block b. With a kept index its state sequence joins the rebuild, so
// keepReference has to come first.
void LinkRun::openIndexes() {
  catalogue_ = std::make_unique<Catalogue>(config_.catalogue, kRepairAdvice);
  makeIndexFolders(*catalogue_);
  std::vector<std::string> names;
  for (const BlockingKey &block : config_.blocks) names.push_back(block.index);
  if (kept_) names.push_back(kStateSequence);
  rebuild_ = std::make_unique<IndexRebuild>(*catalogue_, names);
  for (const BlockingKey &block : config_.blocks) {
    indexes_.push_back(std::make_unique<IndexSequence>(*catalogue_, block.index, IndexSequence::kReadWrite,
                                                       block.keyType, block.keyLength));
    indexes_.back()->recreate();
  }
  if (kept_) kept_->create(*catalogue_);
}

bool LinkRun::nextRecord() { return pipeline::nextRecord(*standardizer_, feed_.get()); }

// Call it once after each successful nextRecord: it takes the source's record from the feed, to go
// with the keys the standardizer has just made. The view points to raw and caseKeys_ and holds no
// copy, so raw must outlive it and the next call changes what it shows. Without a feed the id is
// the record number as text.
std::string LinkRun::viewRecord(RecordView &view, std::string &raw) {
  if (feed_) {
    SourceRecord record = feed_->take();
    raw = std::move(record.passBlock);
    currentId_ = std::move(record.id);
    currentNumber_ = record.number;
  } else {
    raw = standardizer_->rawRecord();
    currentId_ = std::to_string(standardizer_->recordNumber());
  }
  // A record's text is its key string followed by the raw columns; references and cases are both
  // kept in this form.
  std::string text = standardizer_->keys() + raw;
  caseKeys_.setRecord(dictName_, text);
  view.raw = &raw;
  view.matchKeys = &caseKeys_;
  view.dictName = dictName_;
  return text;
}

// Every part of every blocking key reads what a record has: a field of the
// case dictionary, columns of the record as read after the key string.
void LinkRun::checkBlocks() const {
  // What the dictionary's record length leaves after the key string is the raw part: a length of
  // 120 with 80 of keys leaves 40 columns. A dictionary shorter than the keys leaves 0, not a huge
  // unsigned number.
  int rest = caseKeys_.recordLength(dictName_) - standardizer_->keyLength();
  size_t rawLength = rest > 0 ? static_cast<size_t>(rest) : 0;
  for (const BlockingKey &block : config_.blocks)
    for (const KeyPart &part : block.key) {
      // The first part that cannot be read stops the run, with the line of its block in the
      // configuration.
      std::string why = whyNotReadable(part, caseKeys_, dictName_, rawLength);
      if (!why.empty()) failInput(at(config_.path, block.line) + why);
    }
}

// Makes the standardizer, which later passes restart on other files instead of making another.
// checkBlocks comes last because it asks the standardizer for its key length.
void LinkRun::prepareReference() {
  StandardizerFiles files = readingFile(config_.reference);
  if (feed_) {
    files.input = feed_->target();
    files.inputName = referenceSource_->name();
  }
  standardizer_ = std::make_unique<Standardizer>(*spec_, files);
  checkBlocks();
}

// Call it before indexReference: it points config_.catalogue at the kept folder, where openIndexes
// then builds, and sets kept_, by which openIndexes and finish know that the index is kept. Keys
// are held because keepBuiltRecords stores them with each record.
void LinkRun::keepReference(const std::string &folder) {
  if (!layout_) failUsage(config_.path + ": only a configuration by column names keeps its reference");
  kept_ = std::make_unique<KeptIndex>(folder, keptRunConfiguration(), config_.path);
  kept_->writeCatalogue(*layout_);
  config_.catalogue = kept_->cataloguePath();
  keepingKeys_ = true;
}

// Loads a kept index in place of indexing the reference. checkBuilt runs before anything else is
// opened. rebuild_ stays null, and so finish closes the index without staging or committing a
// build.
void LinkRun::openReference(const std::string &folder, IndexSequence::Access access) {
  if (!layout_) failUsage(config_.path + ": only a configuration by column names opens a kept reference");
  kept_ = std::make_unique<KeptIndex>(folder, keptRunConfiguration(), config_.path);
  kept_->checkBuilt();
  // Recovery comes before the catalogue and the sequences are opened, and only for reading; a
  // caller that opens to write has to see to it itself.
  if (access == IndexSequence::kReadOnly) kept_->recover();
  prepareReference();
  catalogue_ = std::make_unique<Catalogue>(kept_->cataloguePath(), keptIndexAdvice(config_.path));
  for (const BlockingKey &block : config_.blocks)
    indexes_.push_back(
        std::make_unique<IndexSequence>(*catalogue_, block.index, access, block.keyType, block.keyLength));
  kept_->open(*catalogue_, access);
  if (access == IndexSequence::kReadOnly) kept_->close();
  const std::vector<KeptRecord> &records = kept_->records().records;
  references_.reserve(records.size());
  referenceIds_.reserve(records.size());
  for (const KeptRecord &record : records) {
    // The matcher is told the longest reference text at the start of each case, so every way of
    // filling references_ must keep this maximum.
    longestReference_ = std::max(longestReference_, record.text.size());
    references_.push_back(record.text);
    referenceIds_.push_back(record.id);
    if (keepingKeys_) referenceKeys_.push_back(record.keys);
    if (isDedupe()) countValues(referenceValues_, record.keys);
  }
  counts_.referenceRecords = static_cast<long>(references_.size());
  // Dedupe has counted the key values in the loop above. A link leaves them uncounted and says so
  // in the flag: isLargeBlock then skips the reference counts and relies on the query, until
  // countKeptValues is called.
  if (isDedupe()) {
    dedupeTruth_.bind(referenceIds_);
    return;
  }
  referenceValuesCounted_ = false;
}

// The flag makes a second call do nothing; counting twice would double each value and make blocks
// of half the limit look too large.
void LinkRun::countKeptValues() {
  if (referenceValuesCounted_) return;
  for (const KeptRecord &record : kept_->records().records) countValues(referenceValues_, record.keys);
  referenceValuesCounted_ = true;
}

// Hands over the records without numbering or indexing them, unlike indexReference; the caller
// decides what becomes of them. prepareReference must have run.
void LinkRun::standardizeReference(const std::function<void(KeptRecord)> &take) {
  ProgressPass pass(*progress_, "records standardized");
  RecordView view;
  std::string raw;
  while (nextRecord()) {
    std::string text = viewRecord(view, raw);
    take({true, currentId_, std::move(text), blockKeys(view), {}});
    pass.add();
  }
}

// The records a build indexed, for the kept index's records file.
void LinkRun::keepBuiltRecords() {
  // references_, referenceIds_ and referenceKeys_ run in step by record. builtLinks_ may be
  // shorter, or empty when nothing was linked; records past its end get no links.
  std::vector<KeptRecord> &records = kept_->records().records;
  for (size_t r = 0; r < references_.size(); ++r)
    records.push_back({true, referenceIds_[r], references_[r], referenceKeys_[r],
                       r < builtLinks_.size() ? builtLinks_[r] : std::vector<uint32_t>()});
}

// The standardizer comes first, so that blocking keys that cannot be read stop the run before
// openIndexes touches any index.
void LinkRun::indexReference() {
  prepareReference();
  openIndexes();
  standardizeRecords("reference records", [this](StandardRecord &record) { addReference(record); });
  endReference();
}

// One StandardRecord serves all rounds. take may move its parts away, since each field is set anew
// for the next record, but it must not keep a reference to it.
void LinkRun::standardizeRecords(const std::string &what, const std::function<void(StandardRecord &)> &take) {
  ProgressPass pass(*progress_, what);
  RecordView view;
  std::string raw;
  StandardRecord record;
  while (nextRecord()) {
    record.text = viewRecord(view, raw);
    record.keys = blockKeys(view);
    // With a feed the number is the one the source gave the record, and linkShare goes by it to
    // find a worker's records.
    record.number = feed_ ? currentNumber_ : standardizer_->recordNumber();
    record.id = currentId_;
    take(record);
    pass.add();
  }
}

void LinkRun::addReference(StandardRecord &record) {
  // Records are numbered from 1 in order of arrival, and the index stores this number: the first
  // record is 1 and lies at references_[0]. So 0 is free to mean no record, as self does in
  // blockRecords.
  uint32_t number = static_cast<uint32_t>(references_.size() + 1);
  for (size_t b = 0; b < record.keys.size(); ++b)
    if (!record.keys[b].empty()) indexes_[b]->insert(record.keys[b], number);
  // Counting and measuring come before the moves below, which empty the record.
  countValues(referenceValues_, record.keys);
  longestReference_ = std::max(longestReference_, record.text.size());
  references_.push_back(std::move(record.text));
  if (feed_) referenceIds_.push_back(std::move(record.id));
  if (keepingKeys_) referenceKeys_.push_back(std::move(record.keys));
}

// The true pairs are bound to the ids only here, when all the ids are known.
void LinkRun::endReference() {
  for (const auto &index : indexes_) index->flush();
  counts_.referenceRecords = static_cast<long>(references_.size());
  if (isDedupe()) dedupeTruth_.bind(referenceIds_);
}

// The keys are counted before the record is moved into the list; after it they would be gone.
void LinkRun::holdInput(StandardRecord &record) {
  countValues(inputValues_, record.keys);
  inputs_.push_back(std::move(record));
}

// Each blocking key of the record, empty where it has none.
std::vector<std::string> LinkRun::blockKeys(const RecordView &view) const {
  // An empty key keeps its place in the list, so that position b still means block b.
  std::vector<std::string> keys;
  for (const BlockingKey &block : config_.blocks) keys.push_back(buildKey(block.key, view));
  return keys;
}

// An OR of the record's blocking keys, each in its own sequence.
KeyQuery LinkRun::candidateQuery(const std::vector<std::string> &keys) const {
  KeyQuery query;
  // A record without any key gives an empty query, which blockRecords answers with no records and
  // without asking the index.
  for (size_t b = 0; b < keys.size(); ++b)
    if (!keys[b].empty()) query.add(indexes_[b]->handle(), config_.blocks[b].index, keys[b], config_.blocks[b].fuzzy);
  return query;
}

// Without max_block, one query: an OR of the record's blocking keys, each
// in its own sequence. With it, a query for each key whose block is small
// enough, joined with the bit of each key that found a record. In a link
// each key counts the candidate pairs it found.
std::vector<FoundRecord> LinkRun::blockRecords(const std::vector<std::string> &keys, size_t wanted, uint32_t self) {
  std::vector<FoundRecord> found;
  auto without = [self](const std::vector<uint32_t> &records, uint64_t bits) {
    std::vector<FoundRecord> others;
    for (uint32_t record : records)
      if (record != self) others.push_back({record, bits});
    return others;
  };
  // A record looked up among its own kind can find itself and take up a place, so one more is
  // asked for: with wanted 100 and self 7 the query may return 101, and without drops record 7.
  size_t most = wanted + (self != 0);
  if (config_.maxBlock == 0) {
    KeyQuery query = candidateQuery(keys);
    // One sequence runs the query for all, as each part of it carries its own handle. The answer
    // doesn't tell which key found a record, so the bits are 0.
    return query.empty() ? found : without(indexes_[0]->query(query, config_.fuzzyThreshold, most), 0);
  }
  for (size_t b = 0; b < keys.size(); ++b) {
    if (keys[b].empty()) continue;
    bool skipped = false;
    // The third key gets bit 4 (1 << 2). Keys from the 65th on have no bit, as a 64-bit number
    // can't be shifted that far; their records are still found.
    std::vector<FoundRecord> byKey = without(keyBlock(b, keys[b], most, skipped), b < 64 ? uint64_t{1} << b : 0);
    if (skipped) ++counts_.blocks[b].skippedRecords;
    // Counted before joining, so a record found by two keys counts in both blocks and the sum can
    // exceed the run's candidatePairs.
    if (self == 0) counts_.blocks[b].candidatePairs += static_cast<long>(byKey.size());
    found = joined(found, byKey);
  }
  return found;
}

// The block's size is judged twice: by the counted values, which can spare the query, then by what
// the query finds, as the counts know only the exact value. skipped tells a block left out for its
// size from one that is empty.
std::vector<uint32_t> LinkRun::keyBlock(size_t b, const std::string &key, size_t wanted, bool &skipped) const {
  skipped = isLargeBlock(b, key);
  if (skipped) return {};
  KeyQuery query;
  query.add(indexes_[b]->handle(), config_.blocks[b].index, key, config_.blocks[b].fuzzy);
  // One record past the limit is enough to show that a block is too large: with max_block 50 the
  // query asks for 51, and 51 found means skipped while 50 are kept. wanted is applied only after
  // this test, or a small wanted would hide a large block.
  size_t most = config_.maxBlock > 0 ? static_cast<size_t>(config_.maxBlock) + 1 : wanted;
  std::vector<uint32_t> found = indexes_[b]->query(query, config_.fuzzyThreshold, most);
  skipped = config_.maxBlock > 0 && found.size() > static_cast<size_t>(config_.maxBlock);
  if (skipped) found.clear();
  if (found.size() > wanted) found.resize(wanted);
  return found;
}

// The counts of the key's value: a shortcut past the query where the
// reference holds too many records of the value (where they are counted:
// the query, cut at max_block + 1, finds as much), and the input's side.
bool LinkRun::isLargeBlock(size_t b, const std::string &key) const {
  // A max_block of 0 means no limit. Otherwise a value held by exactly max_block records still
  // passes, and the reference and the input are measured apart, not added up.
  if (config_.maxBlock == 0) return false;
  auto larger = [&](const std::unordered_map<std::string, long> &counts) {
    auto found = counts.find(key);
    return found != counts.end() && found->second > config_.maxBlock;
  };
  return (referenceValuesCounted_ && larger(referenceValues_[b])) || larger(inputValues_[b]);
}

// Asks for one more than max_candidates, so that a full list can be told from one that was cut:
// with a limit of 100, 101 found are cut to 100 and the case is counted once in casesCut. The
// joined answers of several keys may bring more than that one extra.
std::vector<uint32_t> LinkRun::candidatesOf(const std::vector<std::string> &keys) {
  size_t limit = static_cast<size_t>(config_.maxCandidates);
  std::vector<uint32_t> candidates;
  for (const FoundRecord &found : blockRecords(keys, limit + 1, 0)) candidates.push_back(found.record);
  if (candidates.size() > limit) {
    candidates.resize(limit);
    ++counts_.casesCut;
  }
  return candidates;
}

// Turns a number from the index into a text. Numbers start at 1, so 0 or one past the last record
// can only come from an index built over other records, and the run stops instead of reading a
// wrong text.
const std::string &LinkRun::referenceAt(uint32_t pointer) const {
  if (pointer == 0 || pointer > references_.size())
    failInput(config_.catalogue + ": the index names record " + std::to_string(pointer) + " of " +
              std::to_string(references_.size()) + "; it does not belong to these records: " + kRepairAdvice);
  return references_[pointer - 1];
}

// With a feed the truth goes by the pair of ids, else by the pair of record numbers. reference
// counts from 1, hence the step back.
bool LinkRun::isTrue(const LinkedRecord &linked, long reference) const {
  if (feed_) return truthIds_.count({linked.inputId, referenceIds_[static_cast<size_t>(reference - 1)]}) != 0;
  return truth_.count({linked.input, reference}) != 0;
}

// The case must already be set in caseKeys_, currentId_ and caseText_, as linkHeld does.
// Candidates are added in list order, so the place of a ranked one leads back to its number in
// candidates.
LinkedRecord LinkRun::linkRecord(long input, const std::vector<uint32_t> &candidates, bool every) {
  LinkedRecord linked = {input, {}, currentId_, false, {}, {}};
  if (candidates.empty()) return linked;
  matcher_->startCase(static_cast<int>(longestReference_));
  for (uint32_t pointer : candidates) matcher_->add(referenceAt(pointer));
  counts_.candidatePairs += matcher_->candidateCount();
  bool rankAll = every || keepingScored_;
  // Two are enough for the usual answer: the best, and the next one to see whether it ties. Asking
  // for every link, or keeping scored candidates, needs the full ranking.
  std::vector<ScoredCandidate> ranked = matcher_->rank(rankAll ? Matcher::kMaxCandidates : 2, explaining_);
  linked.tie = ranked.size() > 1 && ranked[1].weight == ranked[0].weight;
  if (explaining_) linked.caseText = caseText_;
  if (keepingScored_) keepScoredCandidates(linked, candidates, ranked);
  for (ScoredCandidate &scored : ranked) {
    long reference = candidates[static_cast<size_t>(scored.place)];
    bool isLink = scored.weight >= cutoff_;
    // The best candidate is recorded even below the cutoff; later ones only as links and when
    // every is set. With cutoff 10 and weights 14, 12 and 7, every gives 14 and 12, else just 14;
    // weights 7 and 5 give 7 alone, with isLink false. Stopping at the first miss relies on the
    // ranking going from high to low.
    if (!linked.candidates.empty() && (!isLink || !every)) break;
    std::string referenceId = feed_ ? referenceIds_[static_cast<size_t>(reference - 1)] : std::to_string(reference);
    linked.candidates.push_back({reference, scored.weight, isLink, referenceId, definitionWeights(scored), false});
    if (!isLink) break;
    ++counts_.links;
    if (isTrue(linked, reference)) ++counts_.trueLinks;
  }
  return linked;
}

// Every candidate scored, before the definitions' weights move to the links.
void LinkRun::keepScoredCandidates(LinkedRecord &linked, const std::vector<uint32_t> &candidates,
                                   std::vector<ScoredCandidate> &ranked) const {
  // The order of the ranking is kept, and candidates below the cutoff are included with isLink
  // false.
  for (const ScoredCandidate &scored : ranked) {
    long reference = candidates[static_cast<size_t>(scored.place)];
    std::string referenceId = feed_ ? referenceIds_[static_cast<size_t>(reference - 1)] : std::to_string(reference);
    linked.scored.push_back(
        {reference, scored.weight, scored.weight >= cutoff_, referenceId, definitionWeights(scored), false});
  }
}

// The standardizer reads the input file (or a worker's share of it) from
// its first record.
void LinkRun::startInputPass() {
  // The feed is switched before the standardizer restarts, so that it reads on from the input and
  // not from the reference. A worker's share takes the place of the whole source, but messages
  // name the input in both cases.
  if (feed_) {
    feed_->moveTo(share_ ? share_.get() : inputSource_.get());
    standardizer_->restart(inputSource_->name());
  } else {
    standardizer_->readNext(config_.input);
  }
}

void LinkRun::readInput() {
  // A second read would hold each record twice and double the counts of its key values.
  if (inputHeld_) return;
  startInputPass();
  standardizeRecords("input records", [this](StandardRecord &record) { holdInput(record); });
  inputHeld_ = true;
}

// Every input record is read and held before the first is linked, so that
// the blocks of the input are known.
void LinkRun::linkInput(bool every, const std::function<void(const LinkedRecord &)> &take) {
  readInput();
  linkShare(RecordSlice{}, every, take);
}

// Goes through all the held records and links those the slice owns. Each worker thus needs the
// whole input read first: the block sizes come out the same in each, and only the work is divided.
// inputRecords counts just the owned ones, so that addInputPass can add up the workers.
void LinkRun::linkShare(RecordSlice slice, bool every, const std::function<void(const LinkedRecord &)> &take) {
  ProgressPass pass(*progress_, "input records linked");
  for (const StandardRecord &record : inputs_) {
    if (!slice.owns(record.number)) continue;
    take(linkHeld(record, every));
    ++counts_.inputRecords;
    pass.add();
  }
}

// Makes a held record the current one again, as the pass that read it has moved on: its text goes
// to the dictionary for the matcher and to caseText_ for explanations, and its id to currentId_
// for the result.
LinkedRecord LinkRun::linkHeld(const StandardRecord &record, bool every) {
  caseText_ = record.text;
  caseKeys_.setRecord(dictName_, caseText_);
  currentId_ = record.id;
  return linkRecord(record.number, candidatesOf(record.keys), every);
}

// Reads the input afresh without holding it and asks each block on its own. max_block isn't
// applied here; max_candidates limits each block's answer, not their sum. The buffers passed to
// take are used again for the next record, so it must copy what it wants to keep.
void LinkRun::blockInput(const std::function<void(const std::string &, const BlockedCandidates &)> &take) {
  startInputPass();
  ProgressPass pass(*progress_, "input records");
  RecordView view;
  std::string raw;
  BlockedCandidates byBlock(config_.blocks.size());
  while (nextRecord()) {
    caseText_ = viewRecord(view, raw);
    for (size_t b = 0; b < config_.blocks.size(); ++b) {
      KeyQuery query;
      std::string key = buildKey(config_.blocks[b].key, view);
      if (!key.empty()) query.add(indexes_[b]->handle(), config_.blocks[b].index, key, config_.blocks[b].fuzzy);
      // Without this a record that has no key for the block would show the candidates of the
      // record before it.
      byBlock[b].clear();
      if (!query.empty())
        byBlock[b] = indexes_[b]->query(query, config_.fuzzyThreshold, static_cast<size_t>(config_.maxCandidates));
    }
    take(caseText_, byBlock);
    pass.add();
  }
  counts_.inputRecords = standardizer_->recordNumber();
}

// Compares one case text with the given records, without ranking or counting. references are
// numbers from 1 up to the record count and are not checked here, unlike in referenceAt. caseText_
// is left as it was, while the record in caseKeys_ is replaced.
std::vector<std::vector<DefinitionOutcome>> LinkRun::compare(const std::string &caseText,
                                                             const std::vector<uint32_t> &references) {
  caseKeys_.setRecord(dictName_, caseText);
  matcher_->startCase(static_cast<int>(longestReference_));
  for (uint32_t reference : references) matcher_->add(references_[reference - 1]);
  return matcher_->compareAll();
}

// Call it once at the end. A kept build stages its records while the indexes are still open, then
// everything is closed, then the rebuild is committed, and only then is the kept build finished.
// An index that was merely opened has no rebuild_ and is just closed. The source counts are added,
// not set, so a second call would double them.
void LinkRun::finish() {
  if (kept_ && rebuild_) {
    keepBuiltRecords();
    kept_->stageBuild();
  }
  closeIndexes();
  if (kept_) kept_->close();
  if (rebuild_) rebuild_->commit();
  if (kept_ && rebuild_) kept_->finishBuild();
  if (feed_) addSourceCounts();
}

// The values cut and the bytes not UTF-8 of the files read (the input's
// counted by every worker that read a share of it).
void LinkRun::addSourceCounts() {
  std::vector<const SourceCounts *> sources = {&referenceCounts()};
  if (inputSource_) sources.push_back(&inputCounts());
  for (const SourceCounts *source : sources) {
    counts_.cutValues += source->cutValues;
    counts_.invalidBytes += static_cast<long>(source->decode.invalidBytes);
  }
}

// shareFile opens the file anew by its path for each worker, so a source without a path, or with
// "-" for standard input, can't be shared.
bool LinkRun::canShare(bool reference) const {
  const std::string &path = (reference ? referenceFile_ : inputFile_).path;
  return feed_ && !path.empty() && path != "-";
}

SlicedSource &LinkRun::shareFile(bool reference, RecordSlice slice) {
  auto file = std::make_unique<FileRecordSource>(reference ? referenceFile_ : inputFile_, *layout_, *codec_);
  // The slice refers to the source object, not to the pointer, so it stays valid when file is
  // moved into its member on the next line.
  share_ = std::make_unique<SlicedSource>(*file, slice);
  (reference ? referenceSource_ : inputSource_) = std::move(file);
  // The feed may still point to the reference source just replaced, so it is moved at once. For
  // the input, startInputPass does this when the pass begins. The standardizer must exist by now.
  if (reference) {
    feed_->moveTo(share_.get());
    standardizer_->restart(referenceSource_->name());
  }
  return *share_;
}

// The list is emptied as well as closed, because reopenIndexesToRead appends and position b must
// again be block b.
void LinkRun::closeIndexes() {
  for (const auto &index : indexes_) index->close();
  indexes_.clear();
}

// Those of a change's own index while it is queried.
void LinkRun::reopenIndexesToRead() {
  // Expects indexes_ to be empty. With afterCatalogue_ set, all the sequences come from it under
  // their own names, else from the run's catalogue.
  for (size_t b = 0; b < config_.blocks.size(); ++b) {
    const BlockingKey &block = config_.blocks[b];
    indexes_.push_back(std::make_unique<IndexSequence>(
        afterCatalogue_ ? *afterCatalogue_ : *catalogue_, afterCatalogue_ ? afterSequenceName(b) : block.index,
        IndexSequence::kReadOnly, block.keyType, block.keyLength));
  }
}

// Lets another input pass count from zero. The reference count stays, since the reference isn't
// read again, and the blocks keep their number, since passes index them unchecked.
void LinkRun::clearPassCounts() {
  LinkCounts cleared;
  cleared.referenceRecords = counts_.referenceRecords;
  cleared.blocks.resize(counts_.blocks.size());
  counts_ = std::move(cleared);
}

// Counts set from outside, as when workers read the shares, go before those of this run's own
// source. Without them inputSource_ must exist, so a dedupe run can't ask.
const SourceCounts &LinkRun::inputCounts() const { return inputCounts_ ? *inputCounts_ : inputSource_->counts(); }

const SourceCounts &LinkRun::referenceCounts() const {
  return referenceCounts_ ? *referenceCounts_ : referenceSource_->counts();
}

}  // namespace vorn::pipeline
