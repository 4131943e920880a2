// A link run on two files. Both are standardized with one compiled
// specification; the reference file's records are indexed on the blocking
// keys; each input record's candidates are the reference records that
// share one of its blocking keys, and are scored under the rules; each
// input record's result names its best candidate, the weight and whether it
// reaches the cutoff.
//
// A record, for the case dictionary, the blocking keys and the rules, is
// its key string (the KEYORDER keys one after another) followed by the
// record as read; in the form by column names, by the pass-through block,
// and records carry their ids.
//
// A dedupe run (mode = "dedupe") has one file, indexed like a reference
// file; each record's candidates are then the other records that share one
// of its blocking keys, and each unordered pair is scored once.
//
// The input is read whole before its first record is linked, so that a
// block (the records that share a key value) is known on both sides: with
// max_block, a key whose block holds more records of either file is
// skipped for the record.
#ifndef VORN_PIPELINE_LINK_LINK_RUN_H
#define VORN_PIPELINE_LINK_LINK_RUN_H

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/config/column_config.h"
#include "pipeline/config/link_config.h"
#include "pipeline/host/progress_sink.h"
#include "pipeline/index/index_files.h"
#include "pipeline/index/index_rebuild.h"
#include "pipeline/keys/match_keys.h"
#include "pipeline/layout/derived_files.h"
#include "pipeline/layout/derived_layout.h"
#include "pipeline/link/block_report.h"
#include "pipeline/link/found_pairs.h"
#include "pipeline/link/kept_dedupe.h"
#include "pipeline/link/kept_index.h"
#include "pipeline/link/record_feed.h"
#include "pipeline/link/record_source.h"
#include "pipeline/link/true_pairs.h"
#include "pipeline/match/matcher.h"
#include "pipeline/parallel/record_slice.h"
#include "pipeline/standardize/spec_file.h"
#include "pipeline/standardize/standardizer.h"

namespace vorn::pipeline {

// What a blocking key gave over a run: the candidate pairs of the blocks
// looked up, and the records for which its block was larger than max_block
// and so skipped.
struct BlockCounts {
  long candidatePairs = 0;
  long skippedRecords = 0;
};

struct LinkCounts {
  long inputRecords = 0;
  long referenceRecords = 0;
  long candidatePairs = 0;
  long casesCut = 0;  // input records with more candidates than max_candidates
  long links = 0;
  long trueLinks = 0;
  long cutValues = 0;     // values cut to their columns, in both files
  long invalidBytes = 0;  // bytes that were not UTF-8, in both files
  std::vector<BlockCounts> blocks;  // by blocking key

  // Adds the input pass's counts of other.
  void addInputPass(const LinkCounts &other);
};

// What one input record links to: its best candidate, and with every asked
// for the others at or above the cutoff after it; none without candidates.
struct LinkedRecord {
  struct Candidate {
    long reference;  // the reference record's number
    int weight;
    bool isLink;  // the weight reaches the cutoff
    std::string referenceId;
    std::vector<int> definitionWeights;  // with explaining: each MATCH's weight
    bool taken = false;  // one-to-one: a link of its reference record's to another input record
  };
  long input;  // the input record's number
  std::vector<Candidate> candidates;
  std::string inputId;
  bool tie = false;  // another candidate has the best one's weight
  std::vector<Candidate> scored;  // when kept: every candidate scored, best first
  std::string caseText;           // with explaining: the input record's case record
};

// A record of either file as the standardizer gave it: its number in the
// file, its id, its case record (the key string, then the record as read or
// its pass-through block) and its blocking keys (empty where it has none).
struct StandardRecord {
  long number = 0;
  std::string id;
  std::string text;
  std::vector<std::string> keys;
};

// A pair of a dedupe run's records, scored with the first as the case: the
// record whose query found the pair, the earlier one when both queries did.
struct ScoredPair {
  long first;  // record numbers
  long second;
  int weight;
  bool isLink;
  std::vector<int> definitionWeights;  // with explaining: each MATCH's weight
};

// The records of a blocking key that a dedupe run's queries of it could not
// take whole.
struct KeyCuts {
  long recordsCut = 0;      // max_candidates cut the key's query
  long recordsSkipped = 0;  // the key's block was larger than max_block
};

// Opens the records of a file table; a host may give its own rows instead.
using SourceOpener =
    std::function<std::unique_ptr<RecordSource>(const RecordFileConfig &, const DerivedLayout &, TextCodec &)>;
std::unique_ptr<RecordSource> openFileSource(const RecordFileConfig &file, const DerivedLayout &layout, TextCodec &codec);

class LinkRun {
 public:
  // Reads the specification, the case dictionary and the rules; fails when
  // there is no cutoff. A library session must be open.
  LinkRun(LinkConfig config, TruePairs truth, ProgressSink &progress);
  // The form by column names: derives the layout, writes its files in the
  // run's temporary folder and opens both files' records with open.
  LinkRun(const ColumnConfig &config, TrueIdPairs truth, ProgressSink &progress,
          const SourceOpener &open = openFileSource);
  LinkRun(const LinkRun &) = delete;
  LinkRun &operator=(const LinkRun &) = delete;

  // The configuration's cutoff, else the rules'.
  float cutoff() const { return cutoff_; }
  // The first pass: builds the blocking keys' sequences anew (in temporary
  // files) from the reference file.
  void indexReference();
  // The second pass: scores each input record's candidates and hands its
  // result to take; every gives all the links of a record, not the best only.
  void linkInput(bool every, const std::function<void(const LinkedRecord &)> &take);
  // The second pass for training, in place of linkInput: hands each input
  // record's case text and its candidates by each blocking key apart
  // (reference record numbers, at most max_candidates a key), unscored.
  using BlockedCandidates = std::vector<std::vector<uint32_t>>;
  void blockInput(const std::function<void(const std::string &, const BlockedCandidates &)> &take);
  // What each definition gives the reference records against a case text
  // (as caseText() gives it), in the order of references.
  std::vector<std::vector<DefinitionOutcome>> compare(const std::string &caseText, const std::vector<uint32_t> &references);
  const Matcher &matcher() const { return *matcher_; }
  // Dedupe mode, after indexReference has read the records: scores each
  // unordered pair that the blocking keys find once and hands each record's
  // pairs, best first, to take.
  void dedupeRecords(const std::function<void(const std::vector<ScoredPair> &)> &take);
  // The same for the records first to last (numbers from 1) of those
  // indexed: each of their pairs with any record, scored once over all the
  // ranges, as the whole pass scores it. A range may be empty (last =
  // first - 1).
  void dedupeRecords(long first, long last, const std::function<void(const std::vector<ScoredPair> &)> &take);
  // Keeps each input and each reference record in at most one link, from
  // the records linkInput gave with every link; the links of an input
  // record whose links all went to others become its best one, taken.
  // Counts the links anew.
  void keepOneToOne(std::vector<LinkedRecord> &records);
  // Dedupe mode, after indexReference, without scoring: hands each record,
  // at its turn, its pairs with the records before it (each unordered pair
  // once) with the blocking keys that found them from either side; adds to
  // cuts, by key, the records whose query of it max_candidates cut and
  // those whose block under it max_block skipped.
  void pairByKeys(const std::function<void(uint32_t, const std::vector<FoundRecord> &)> &take,
                  std::vector<KeyCuts> &cuts);
  // Without scoring, after indexReference: what each blocking key finds;
  // judging, how many of the true pairs.
  BlockReport countBlocks(bool judging);
  // Keeps each indexed record's blocking keys, which countBlocks needs
  // (dedupe runs keep them anyway); before indexReference.
  void keepKeys() { keepingKeys_ = true; }
  // Linked records then carry every candidate scored.
  void keepScored() { keepingScored_ = true; }
  // Dedupe mode: the true pairs that count the true links.
  void judgeBy(DedupeTruth truth) { dedupeTruth_ = std::move(truth); }
  bool isDedupe() const { return inputSource_ == nullptr && feed_ != nullptr; }
  // The id of a record of the indexed file (the reference, or the records).
  const std::string &recordId(long record) const { return referenceIds_[static_cast<size_t>(record - 1)]; }
  // The catalogue of the blocking keys' sequences.
  const std::string &cataloguePath() const { return config_.catalogue; }
  // Closes the sequences and puts their files in place of the old ones;
  // a kept reference's records are written then.
  void finish();
  // The form by column names, before indexReference: the index and the
  // standardized reference records go to folder (reference_file.h), kept
  // for runs that open them.
  void keepReference(const std::string &folder);
  // In place of indexReference: opens the reference kept in folder (in
  // dedupe mode, the records; the index read-only, or for update to change it), and fails when it was
  // built under another configuration.
  void openReference(const std::string &folder, IndexSequence::Access access = IndexSequence::kReadOnly);
  // The reference kept (keepReference, openReference), else null.
  KeptIndex *keptIndex() const { return kept_.get(); }
  // The blocking keys' sequences, open.
  const IndexSequences &indexes() const { return indexes_; }
  // After openReference: standardizes the reference file's records and
  // hands each, with its id and blocking keys, to take, without indexing.
  void standardizeReference(const std::function<void(KeptRecord)> &take);
  // Dedupe mode, a build of a kept index: each record's links (the
  // earlier records it links to, by record number - 1), kept by finish.
  void keepLinks(std::vector<std::vector<uint32_t>> links) { builtLinks_ = std::move(links); }
  // Dedupe mode, on a kept index opened for update, before change is
  // applied to it (kept_dedupe.cpp): the links of every record after the
  // change, as one dedupe of the records after it finds them; hands the
  // scored pairs with an added record to take. The records paired again are
  // paired in jobs workers, which query an index of the records after the
  // change built in the run's own file (the kept index stays unflushed).
  KeptRelink relinkKept(const KeptDedupeChange &change, int jobs,
                        const std::function<void(const std::vector<ScoredPair> &)> &take);

  // For the passes in worker processes (pipeline/link/parallel_link):
  // whether a file can be shared out (the reference, or the input: read by
  // column names, not from standard input),
  ProgressSink &progress() const { return *progress_; }
  bool canShare(bool reference) const;
  // reports to progress from now on,
  void reportTo(ProgressSink &progress) { progress_ = &progress; }
  // the reference pass in parts: the standardizer ready, then (in the
  // parent) the sequences opened, each record added in the file's order,
  // and the sequences flushed,
  void prepareReference();
  void openIndexes();
  void addReference(StandardRecord &record);
  void endReference();
  // the input pass in parts: the standardizer reading the input, and each
  // record held in the file's order (readInput does both, unless the input
  // is held already; linkInput and countBlocks call it),
  void startInputPass();
  void holdInput(StandardRecord &record);
  void readInput();
  bool holdsInput() const { return inputHeld_; }
  void markInputHeld() { inputHeld_ = true; }
  // in a worker: reads only its share of the reference or the input,
  // opened anew (a stream shared with the parent would share its place in
  // the file), and hands over each record the standardizer gives,
  SlicedSource &shareFile(bool reference, RecordSlice slice);
  void standardizeRecords(const std::string &what, const std::function<void(StandardRecord &)> &take);
  // closes the sequences before the workers start, each of which opens
  // them again to read, shared,
  void closeIndexes();
  void reopenIndexesToRead();
  // in a worker: links the held input records of its share,
  void linkShare(RecordSlice slice, bool every, const std::function<void(const LinkedRecord &)> &take);
  // in a dedupe worker: the records the blocking keys of each record of
  // its share find, and the pairs of the records of its share scored,
  std::vector<FoundRecord> foundWith(uint32_t record);
  std::vector<ScoredPair> scoreRecord(uint32_t record, const std::vector<FoundRecord> &others);
  uint32_t records() const { return static_cast<uint32_t>(references_.size()); }
  // in a worker: counts its pass alone, from nothing,
  void clearPassCounts();
  // in the parent: adds a worker's counts of a pass, and takes the counts
  // of reading a file from one of them.
  void addWorkerCounts(const LinkCounts &counts) { counts_.addInputPass(counts); }
  void setInputCounts(const SourceCounts &counts) { inputCounts_ = counts; }
  void setReferenceCounts(const SourceCounts &counts) { referenceCounts_ = counts; }
  const SourceCounts &referenceCounts() const;
  // What reading the input cut and could not decode.
  const SourceCounts &inputCounts() const;
  const LinkCounts &counts() const { return counts_; }
  // Linked records then carry each definition's weight.
  void explain() { explaining_ = true; }
  // The form by column names: its layout, else null.
  const DerivedLayout *layout() const { return layout_.get(); }
  // The case record of the input record just linked, and a reference record.
  const std::string &caseText() const { return caseText_; }
  const std::string &referenceText(long reference) const { return references_[static_cast<size_t>(reference - 1)]; }
  // The record sources (input, reference) of the form by column names.
  const RecordSource *inputSource() const { return inputSource_.get(); }
  const RecordSource *referenceSource() const { return referenceSource_.get(); }

 private:
  void load();
  bool nextRecord();
  bool isTrue(const LinkedRecord &linked, long reference) const;
  // The record a pointer of the index names, checked.
  const std::string &referenceAt(uint32_t pointer) const;
  void checkBlocks() const;
  // Puts the standardizer's record into the case dictionary and view.
  std::string viewRecord(RecordView &view, std::string &raw);
  // The record's candidates: the records of its blocks, each block
  // skipped (and counted) when larger than max_block.
  std::vector<uint32_t> candidatesOf(const std::vector<std::string> &keys);
  // The records of the blocks of keys, ascending, less self (a dedupe run's
  // record; 0 in a link), each with the keys that found it; wanted is
  // enough of them (at least a key's first wanted are found).
  std::vector<FoundRecord> blockRecords(const std::vector<std::string> &keys, size_t wanted, uint32_t self);
  // The records key b finds for key, ascending, at most wanted; none, and
  // skipped, when its block is larger than max_block: the records its query
  // finds (a fuzzy key's similar values too), or the input records of the
  // value.
  std::vector<uint32_t> keyBlock(size_t b, const std::string &key, size_t wanted, bool &skipped) const;
  bool isLargeBlock(size_t b, const std::string &key) const;
  // Links the held input record.
  LinkedRecord linkHeld(const StandardRecord &record, bool every);
  std::vector<std::string> blockKeys(const RecordView &view) const;
  KeyQuery candidateQuery(const std::vector<std::string> &keys) const;
  LinkedRecord linkRecord(long input, const std::vector<uint32_t> &candidates, bool every);
  void keepScoredCandidates(LinkedRecord &linked, const std::vector<uint32_t> &candidates,
                            std::vector<ScoredCandidate> &ranked) const;
  void keepBuiltRecords();
  void addSourceCounts();
  std::vector<ScoredPair> scorePairs(uint32_t record, const std::vector<FoundRecord> &others);
  bool foundByQueryOf(uint32_t record, uint32_t later);
  // What a kept index's records and links were made under.
  std::string keptRunConfiguration() const;
  // relinkKept's parts: the run's records after the change, their index
  // (the added keys in the kept index, or one built in the run's own file),
  // the bucket chains and fuzzy terms' stored
  // keys that may differ, and the records whose query may find otherwise
  // than before the change.
  void takeKeptChange(const KeptDedupeChange &change);
  KeptChangeScope scopeOfChange(const KeptDedupeChange &change) const;
  void indexRecordsAfterChange();
  void indexAddedKeys(uint32_t kept);
  KeptRelink relinkAfterChange(KeptChangeScope &scope, const std::vector<bool> &keptLive, int jobs,
                               const std::function<void(const std::vector<ScoredPair> &)> &take);
  KeptLinks dedupeAfterChange(uint32_t kept, int jobs, const std::function<void(const std::vector<ScoredPair> &)> &take);
  void forEachFuzzyValue(const std::vector<bool> &live, const std::function<void(size_t, const std::string &)> &take) const;
  BucketChains chainsOfValues(const KeyValueSets &values) const;
  std::vector<std::string> sortedExpansion(size_t b, const std::string &key) const;
  void scopeBeforeChange(KeptChangeScope &scope, const std::vector<bool> &keptLive) const;
  void scopeAfterChange(KeptChangeScope &scope, const std::vector<bool> &keptLive) const;
  const std::vector<std::string> &takenAfter(KeptChangeScope &scope, size_t b, const std::string &key) const;
  bool fuzzyValueChanged(KeptChangeScope &scope, size_t b, const std::string &key) const;
  std::vector<bool> recordsToPairAgain(KeptChangeScope &scope) const;
  void reopenKeptForUpdate();
  // A link on a kept reference: the counts of its key values, made only
  // for a count of the blocks.
  void countKeptValues();
  bool isTruePair(long record, long other) const;
  // countBlocks: what key b alone finds, cut at limit, none when skipped.
  std::vector<FoundRecord> foundByKey(size_t b, const std::string &key, size_t limit, bool &cut, bool &skipped) const;
  void countInputBlocks(BlockReport &report);
  void countDedupeBlocks(BlockReport &report);
  void countFound(const std::vector<FoundRecord> &found, const std::function<bool(uint32_t)> &isTrue,
                  BlockReport &report) const;

  std::unique_ptr<DerivedLayout> layout_;        // the form by column names
  std::unique_ptr<DerivedFiles> derivedFiles_;   // its files, while the run lasts
  LinkConfig config_;
  TruePairs truth_;
  TrueIdPairs truthIds_;
  ProgressSink *progress_;
  std::unique_ptr<SpecFile> spec_;
  std::unique_ptr<TextCodec> codec_;
  std::unique_ptr<RecordSource> referenceSource_;
  std::unique_ptr<RecordSource> inputSource_;
  RecordFileConfig inputFile_;                   // for a worker to open again
  RecordFileConfig referenceFile_;               // the same
  std::unique_ptr<SlicedSource> share_;          // a worker's share of a file
  std::optional<SourceCounts> inputCounts_;      // the workers' reading of the input
  std::optional<SourceCounts> referenceCounts_;  // and of the reference
  std::unique_ptr<RecordFeed> feed_;
  std::string currentId_;
  long currentNumber_ = 0;
  std::string caseText_;
  bool explaining_ = false;
  std::string dictName_;
  MatchKeys caseKeys_;  // the case dictionary, read by the blocking keys and the matcher
  std::unique_ptr<Matcher> matcher_;
  float cutoff_ = 0;
  std::unique_ptr<Catalogue> catalogue_;  // outlives the sequences it names
  std::unique_ptr<Catalogue> afterCatalogue_;  // a change's own index of the records after it, while queried
  std::unique_ptr<IndexRebuild> rebuild_;
  IndexSequences indexes_;                                // one per blocking key
  std::unique_ptr<Standardizer> standardizer_;           // both passes'
  std::vector<std::string> references_;                  // by record number - 1
  std::vector<std::string> referenceIds_;                // the same, in the form by column names
  std::vector<std::vector<std::string>> referenceKeys_;   // the same, when kept: the blocking keys
  std::vector<StandardRecord> inputs_;                    // the input records, held
  bool inputHeld_ = false;
  // By blocking key: how many records of each file have each key value.
  ValueCounts referenceValues_;
  bool referenceValuesCounted_ = true;  // false until countKeptValues on a kept reference
  ValueCounts inputValues_;
  bool keepingKeys_ = false;
  bool keepingScored_ = false;
  DedupeTruth dedupeTruth_;
  size_t longestReference_ = 1;
  LinkCounts counts_;
  std::unique_ptr<KeptIndex> kept_;  // where the reference is kept, if it is
  std::vector<std::vector<uint32_t>> builtLinks_;  // a dedupe build's, by record number - 1
  double wholeDedupeShare_ = kWholeDedupeShare;   // of a kept dedupe change (ColumnConfig)
};

}  // namespace vorn::pipeline

#endif
