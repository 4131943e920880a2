// The passes of a link run.
#include "pipeline/link/link_run.h"

#include <algorithm>
#include <utility>

#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

constexpr const char *kRepairAdvice = "delete it and run vorn link again";

}  // namespace

LinkRun::LinkRun(LinkConfig config, TruePairs truth, ProgressSink &progress)
    : config_(std::move(config)),
      truth_(std::move(truth)),
      progress_(progress),
      spec_(config_.spec),
      dictName_(dictionaryNameOf(config_.dictionary)) {
  caseKeys_.loadDictionary(dictName_, config_.dictionary);
  matcher_ = std::make_unique<Matcher>(caseKeys_.context(), config_.rules, dictName_);
  cutoff_ = config_.hasCutoff ? config_.cutoff : matcher_->cutoff();
  if (cutoff_ < 0)
    failInput(config_.rules + ": the rules have no CUTOFF; give one there or as cutoff in " + config_.path);
}

void LinkRun::openIndexes() {
  catalogue_ = std::make_unique<Catalogue>(config_.catalogue, kRepairAdvice);
  makeIndexFolders(*catalogue_);
  std::vector<std::string> names;
  for (const BlockingKey &block : config_.blocks) names.push_back(block.index);
  rebuild_ = std::make_unique<IndexRebuild>(*catalogue_, names);
  for (const BlockingKey &block : config_.blocks) {
    indexes_.push_back(std::make_unique<IndexSequence>(*catalogue_, block.index, IndexSequence::kReadWrite,
                                                       block.keyType, block.keyLength));
    indexes_.back()->recreate();
  }
}

std::string LinkRun::viewRecord(RecordView &view, std::string &raw) {
  raw = standardizer_->rawRecord();
  std::string text = standardizer_->recordText();
  caseKeys_.setRecord(dictName_, text);
  view.raw = &raw;
  view.matchKeys = &caseKeys_;
  view.dictName = dictName_;
  return text;
}

// Every part of every blocking key reads what a record has: a field of the
// case dictionary, columns of the record as read after the key string.
void LinkRun::checkBlocks() const {
  int rest = caseKeys_.recordLength(dictName_) - standardizer_->keyLength();
  size_t rawLength = rest > 0 ? static_cast<size_t>(rest) : 0;
  for (const BlockingKey &block : config_.blocks)
    for (const KeyPart &part : block.key) {
      std::string why = whyNotReadable(part, caseKeys_, dictName_, rawLength);
      if (!why.empty()) failInput(at(config_.path, block.line) + why);
    }
}

void LinkRun::indexReference() {
  standardizer_ = std::make_unique<Standardizer>(spec_, readingFile(config_.reference));
  checkBlocks();
  openIndexes();
  ProgressPass pass(progress_, "reference records");
  RecordView view;
  std::string raw;
  while (standardizer_->next()) {
    std::string text = viewRecord(view, raw);
    for (size_t b = 0; b < config_.blocks.size(); ++b) {
      std::string key = buildKey(config_.blocks[b].key, view);
      if (!key.empty()) indexes_[b]->insert(key, static_cast<uint32_t>(standardizer_->recordNumber()));
    }
    longestReference_ = std::max(longestReference_, text.size());
    references_.push_back(std::move(text));
    pass.add();
  }
  for (const auto &index : indexes_) index->flush();
  counts_.referenceRecords = static_cast<long>(references_.size());
}

// An OR of the record's blocking keys, each in its own sequence.
KeyQuery LinkRun::candidateQuery(const RecordView &view) const {
  KeyQuery query;
  for (size_t b = 0; b < config_.blocks.size(); ++b) {
    std::string key = buildKey(config_.blocks[b].key, view);
    if (!key.empty()) query.add(indexes_[b]->handle(), config_.blocks[b].index, key, config_.blocks[b].fuzzy);
  }
  return query;
}

LinkedRecord LinkRun::linkRecord(long input, const std::vector<uint32_t> &candidates, bool every) {
  LinkedRecord linked = {input, {}};
  if (candidates.empty()) return linked;
  matcher_->startCase(static_cast<int>(longestReference_));
  for (uint32_t pointer : candidates) matcher_->add(references_[pointer - 1]);
  counts_.candidatePairs += matcher_->candidateCount();
  for (const ScoredCandidate &scored : matcher_->rank(every ? Matcher::kMaxCandidates : 1)) {
    long reference = candidates[static_cast<size_t>(scored.place)];
    bool isLink = scored.weight >= cutoff_;
    if (!linked.candidates.empty() && !isLink) break;
    linked.candidates.push_back({reference, scored.weight, isLink});
    if (!isLink) break;
    ++counts_.links;
    if (truth_.count({input, reference}) != 0) ++counts_.trueLinks;
  }
  return linked;
}

void LinkRun::linkInput(bool every, const std::function<void(const LinkedRecord &)> &take) {
  standardizer_->readNext(config_.input);
  ProgressPass pass(progress_, "input records");
  RecordView view;
  std::string raw;
  size_t limit = static_cast<size_t>(config_.maxCandidates);
  while (standardizer_->next()) {
    viewRecord(view, raw);
    KeyQuery query = candidateQuery(view);
    std::vector<uint32_t> candidates;
    if (!query.empty()) candidates = indexes_[0]->query(query, config_.fuzzyThreshold, limit + 1);
    if (candidates.size() > limit) {
      candidates.resize(limit);
      ++counts_.casesCut;
    }
    take(linkRecord(standardizer_->recordNumber(), candidates, every));
    pass.add();
  }
  counts_.inputRecords = standardizer_->recordNumber();
}

void LinkRun::finish() {
  for (const auto &index : indexes_) index->close();
  rebuild_->commit();
}

}  // namespace vorn::pipeline
