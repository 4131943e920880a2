// The steps of training: the pairs scored, the sample counted, the
// estimate runs by the blocking keys they may use, the rules' m and u, the
// share of true pairs and the cutoff, and the checks.
#include "pipeline/train/train_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/train/match_odds.h"
#include "pipeline/train/pair_sample.h"
#include "pipeline/train/train_subject.h"
#include "pipeline/train/trained_rules.h"

namespace vorn::pipeline {
namespace {

// Trains a comparison's m and u and a cutoff from one linkage run. Training scores the pairs that
// the blocking keys find and a random sample into two PairOutcomes, blocked_ and sampled_. The
// sample gives u, an estimate over each key's pairs gives m, and the runs are then averaged into
// one pair of weights per comparison. Those weights score the blocked pairs again to estimate the
// share of true pairs, from which the cutoff follows. Each step reads what the earlier ones left
// in the members, so their order in train() matters.
constexpr size_t kMostBlocks = 32;

// A pair of a dedupe run's records, with the keys that found it.
struct FoundPair {
  RecordPair pair;
  uint32_t keys;
};
// The share an estimate starts from when the subject gives none above 0.
constexpr double kStartShare = 0.1;
// The m and u the rules get stay this far from 0 and 1.
constexpr double kRuleBound = 1e-6;

// Scores pairs through the run and stores their outcomes as bands. The weights are read once, by
// definition number, and that number is also the comparison number in the stored rows, so the
// definitions and the subject's comparisons must agree in count and order.
class PairScorer {
 public:
  PairScorer(LinkRun &run) : run_(run) {
    for (int d = 0; d < run.matcher().definitionCount(); ++d) weights_.push_back(run.matcher().weightsOf(d));
  }
  // Scores references against the case, in lists the matcher takes, and
  // adds each pair with foundBy(reference) to pairs.
  template <typename FoundBy>
  void add(const std::string &caseText, const std::vector<uint32_t> &references, FoundBy foundBy, PairOutcomes &pairs) {
    // A list longer than the matcher takes is split; if the limit were 100, 250 references would
    // go as 100, 100 and 50. An empty list makes no call.
    for (size_t first = 0; first < references.size(); first += Matcher::kMaxCandidates) {
      size_t last = std::min(references.size(), first + Matcher::kMaxCandidates);
      std::vector<uint32_t> part(references.begin() + static_cast<long>(first), references.begin() + static_cast<long>(last));
      std::vector<std::vector<DefinitionOutcome>> scored = run_.compare(caseText, part);
      for (size_t r = 0; r < part.size(); ++r) {
        std::vector<int8_t> bands;
        for (size_t d = 0; d < weights_.size(); ++d) bands.push_back(outcomeBand(scored[r][d], weights_[d]));
        pairs.add(bands, foundBy(part[r]));
      }
    }
  }

 private:
  LinkRun &run_;
  std::vector<DefinitionWeights> weights_;
};

// The start value of m goes to agreement and the rest is split evenly among the other outcomes: m
// 0.9 with one partial band and disagreement gives 0.9, 0.05 and 0.05. The split relies on has
// holding some outcome besides agreement, which outcomesSeen ensures by always setting
// disagreement.
OutcomeShares startShares(double m, const OutcomeSet &has) {
  OutcomeShares shares{};
  int others = 0;
  for (int k = 0; k < kOutcomes; ++k) others += k != kAgree && has[k];
  for (int k = 0; k < kOutcomes; ++k)
    if (has[k]) shares[k] = k == kAgree ? m : (1 - m) / others;
  // As if from 1000 observations: a start m of 1 still leaves the others about 0.0005, since the
  // estimate could never raise a share from 0.
  floorShares(shares, has, 1000);
  return shares;
}

// Holds the state of one training. train() appends to the members and does not clear them, so an
// object serves for one call.
class Training {
 public:
  Training(const ColumnConfig &config, const TrainOptions &options, ProgressSink &progress, const SourceOpener &open)
      : options_(options),
        run_(config, TrueIdPairs(), progress, open),
        subject_(columnSubject(config, *run_.layout())) {}
  Training(const LinkConfig &config, const TrainOptions &options, ProgressSink &progress)
      : options_(options), run_(config, TruePairs(), progress),
        subject_(rulesSubject(config, run_.matcher().definitions(),
                              scanRules(config.rules, readWholeFile(config.rules)).missingHalf)) {}

  TrainResult train() {
    // The keys that found a pair are kept as bits of a uint32_t, so a 33rd key would have no bit.
    if (subject_.blocks.size() > kMostBlocks) failInput(subject_.path + ": vorn train takes at most 32 blocking keys");
    run_.indexReference();
    result_.dedupe = run_.isDedupe();
    if (result_.dedupe)
      scoreDedupePairs();
    else
      scorePairs();
    run_.finish();
    result_.seed = options_.seed;
    result_.estimateU = options_.estimateU;
    result_.probability = options_.probability;
    result_.blockedPairs = blocked_.size();
    result_.sampledPairs = sampled_.size();
    result_.inputRecords = run_.counts().inputRecords;
    result_.referenceRecords = run_.counts().referenceRecords;
    // Stops before the estimates, which would have no pairs to learn from.
    if (blocked_.size() == 0) failInput(subject_.path + ": the blocking keys give no candidate pairs: nothing to train on");
    startComparisons();
    estimateByKeys();
    for (size_t c = 0; c < subject_.comparisons.size(); ++c) combineRuns(c);
    // Needs the combined shares of combineRuns, and must come before estimateTheShare, which
    // scores pairs by the weights set here.
    for (ComparisonEstimate &estimate : result_.comparisons) setRules(estimate);
    estimateTheShare();
    check();
    return result_;
  }

 private:
  void scorePairs() {
    PairScorer scorer(run_);
    blocked_.comparisons = sampled_.comparisons = subject_.comparisons.size();
    std::vector<std::string> cases;
    run_.blockInput([&](const std::string &caseText, const LinkRun::BlockedCandidates &byBlock) {
      // The case texts are kept because the random pairs name input records by number and are
      // scored only after the input has been read and counted.
      cases.push_back(caseText);
      std::map<uint32_t, uint32_t> keys;
      for (size_t b = 0; b < byBlock.size(); ++b)
        for (uint32_t reference : byBlock[b]) keys[reference] |= 1u << b;
      std::vector<uint32_t> references;
      for (const auto &[reference, foundBy] : keys) references.push_back(reference);
      scorer.add(caseText, references, [&keys](uint32_t reference) { return keys[reference]; }, blocked_);
    });
    PairSample sample = samplePairs(static_cast<long>(cases.size()), run_.counts().referenceRecords, options_.pairs,
                                    options_.seed, false);
    result_.everyPair = sample.everyPair;
    // The inner loop moves p past all pairs of one case, which works because the sample is sorted
    // by first record. Records count from 1, hence first - 1; sampled pairs carry no key bits.
    for (size_t p = 0; p < sample.pairs.size();) {
      uint32_t first = sample.pairs[p].first;
      std::vector<uint32_t> references;
      for (; p < sample.pairs.size() && sample.pairs[p].first == first; ++p) references.push_back(sample.pairs[p].second);
      scorer.add(cases[first - 1], references, [](uint32_t) { return 0u; }, sampled_);
    }
  }

  // Dedupe mode: the pairs of distinct records that the keys find, each
  // unordered pair once and scored with its earlier record as the case, and
  // the random pairs of distinct records.
  void scoreDedupePairs() {
    PairScorer scorer(run_);
    blocked_.comparisons = sampled_.comparisons = subject_.comparisons.size();
    std::vector<FoundPair> found;
    std::vector<KeyCuts> cuts(subject_.blocks.size());
    run_.pairByKeys([&found](uint32_t record, const std::vector<FoundRecord> &before) {
      for (const FoundRecord &other : before) found.push_back({{other.record, record}, static_cast<uint32_t>(other.keys)});
    }, cuts);
    // scoreByFirst needs this order twice: to gather the pairs of one case, and to search them by
    // second record.
    std::sort(found.begin(), found.end(), [](const FoundPair &a, const FoundPair &b) {
      return a.pair.first != b.pair.first ? a.pair.first < b.pair.first : a.pair.second < b.pair.second;
    });
    scoreByFirst(scorer, found, blocked_);
    long records = run_.counts().referenceRecords;
    PairSample sample = samplePairs(records, records, options_.pairs, options_.seed, true);
    result_.everyPair = sample.everyPair;
    std::vector<FoundPair> sampled;
    // The sample is already in the order that scoreByFirst needs, and no key found these pairs, so
    // their bits are 0.
    for (const RecordPair &pair : sample.pairs) sampled.push_back({pair, 0});
    scoreByFirst(scorer, sampled, sampled_);
  }

  // Scores pairs sorted by their first record, the case, against the
  // records of the file.
  void scoreByFirst(PairScorer &scorer, const std::vector<FoundPair> &pairs, PairOutcomes &outcomes) {
    for (size_t p = 0; p < pairs.size();) {
      auto first = pairs.begin() + static_cast<long>(p);
      std::vector<uint32_t> others;
      for (; p < pairs.size() && pairs[p].pair.first == first->pair.first; ++p) others.push_back(pairs[p].pair.second);
      auto end = pairs.begin() + static_cast<long>(p);
      scorer.add(run_.referenceText(first->pair.first), others, [first, end](uint32_t other) {
        // Each record asked for came from this same range, so the search finds it. A pair drawn
        // twice in the sample finds its first copy, whose bits are the same 0.
        return std::lower_bound(first, end, other, [](const FoundPair &a, uint32_t b) { return a.pair.second < b; })->keys;
      }, outcomes);
    }
  }

  void startComparisons() {
    // Both sets are looked at, so that an outcome seen only among the blocked pairs still gets a
    // floored u rather than 0, whose log would be minus infinity in the estimate.
    has_ = outcomesSeen(blocked_, sampled_);
    std::vector<OutcomeShares> u = countShares(sampled_, has_);
    for (size_t c = 0; c < has_.size(); ++c) {
      ComparisonEstimate estimate;
      estimate.label = subject_.comparisons[c];
      estimate.has = has_[c];
      // sampledU keeps the sample's value for the report and for combineRuns, while u may be
      // replaced by the estimate.
      estimate.u = estimate.sampledU = u[c];
      estimate.m = startShares(subject_.startM[c], has_[c]);
      result_.comparisons.push_back(estimate);
    }
  }

  // A comparison that every key reads would otherwise be in no run, so estimateByKeys admits it to
  // all of them.
  bool everyKeyReads(size_t c) const {
    for (const std::vector<bool> &reads : subject_.keyReads)
      if (!reads[c]) return false;
    return true;
  }

  // One run for each blocking key, over its pairs, with the comparisons
  // that it does not read (and those that every key reads).
  void estimateByKeys() {
    for (size_t b = 0; b < subject_.blocks.size(); ++b) {
      EmModel model;
      EstimateRun run;
      run.keys = {subject_.blocks[b]};
      for (size_t p = 0; p < blocked_.size(); ++p)
        if (blocked_.keys[p] & (1u << b)) model.pairs.push_back(p);
      // Pairs found by a key tend to agree on what that key reads, whether true or not, so such a
      // comparison would give a misleading m on these pairs.
      for (size_t c = 0; c < subject_.comparisons.size(); ++c)
        if (!subject_.keyReads[b][c] || everyKeyReads(c)) {
          model.comparisons.push_back(c);
          run.comparisons.push_back(subject_.comparisons[c]);
        }
      // Shares are copied for all comparisons, also those left out, because the estimate indexes m
      // and u by comparison number and not by place in the model.
      for (const ComparisonEstimate &estimate : result_.comparisons) {
        model.m.push_back(estimate.m);
        model.u.push_back(estimate.u);
      }
      model.has = has_;
      model.share = subject_.matchShare > 0 ? subject_.matchShare : kStartShare;
      model.estimateU = options_.estimateU;
      run.pairs = model.pairs.size();
      // The model is updated in place, so models_ receives the estimated share and m. A key that
      // found no pairs keeps its start values.
      run.outcome = estimateByEm(blocked_, model, options_.limits);
      models_.push_back(std::move(model));
      result_.runs.push_back(run);
    }
  }

  // A comparison's shares: the mean of the runs that hold it, each by the
  // true pairs it estimates.
  void combineRuns(size_t c) {
    ComparisonEstimate &estimate = result_.comparisons[c];
    estimate.keysReadIt = everyKeyReads(c);
    OutcomeShares m{};
    OutcomeShares u{};
    double total = 0;
    for (size_t r = 0; r < models_.size(); ++r) {
      const EmModel &model = models_[r];
      if (std::find(model.comparisons.begin(), model.comparisons.end(), c) == model.comparisons.end()) continue;
      estimate.runs.push_back(r);
      // A run with 200 true pairs and m 0.9 and one with 50 and m 0.8 combine to (180 + 40) / 250
      // = 0.88. A run without pairs has weight 0.
      double truePairs = model.share * static_cast<double>(model.pairs.size());
      for (int k = 0; k < kOutcomes; ++k) {
        m[k] += truePairs * model.m[c][k];
        u[k] += truePairs * model.u[c][k];
      }
      total += truePairs;
    }
    // Without any true pairs to weigh by, the start values of m and the sampled u stand.
    if (total <= 0) return;
    for (int k = 0; k < kOutcomes; ++k) {
      estimate.m[k] = m[k] / total;
      estimate.u[k] = u[k] / total;
    }
    // The floor follows the estimated number of true pairs, which are the observations behind m.
    floorShares(estimate.m, has_[c], total);
    if (options_.estimateU) floorShares(estimate.u, has_[c], total);
    else estimate.u = estimate.sampledU;
  }

  // Reduces the shares by outcome to one m and one u, partial bands counted in part, and to the
  // two whole weights of the rules. The clamps keep both ratios and their logs finite. With m 0.9
  // and u 0.1 the weights are 317 and -317.
  static void setRules(ComparisonEstimate &estimate) {
    estimate.ruleM = std::clamp(agreementChance(estimate.m), kRuleBound, 1 - kRuleBound);
    estimate.ruleU = std::clamp(agreementChance(estimate.u), kRuleBound, 1 - kRuleBound);
    estimate.agreement = static_cast<int>(std::lround(100 * std::log2(estimate.ruleM / estimate.ruleU)));
    estimate.disagreement = static_cast<int>(std::lround(100 * std::log2((1 - estimate.ruleM) / (1 - estimate.ruleU))));
  }

  // The weight that the trained rules give a pair.
  double trainedWeight(size_t pair) const {
    double weight = 0;
    for (size_t c = 0; c < result_.comparisons.size(); ++c) {
      const ComparisonEstimate &estimate = result_.comparisons[c];
      int8_t outcome = blocked_.at(pair, c);
      // A missing value gives the midpoint of the two weights when the subject counts it as half,
      // otherwise nothing. Dividing by 2.0 keeps the half of an odd sum.
      if (outcome == kMissing)
        weight += subject_.missingHalf ? (estimate.agreement + estimate.disagreement) / 2.0 : 0;
      else
        weight += estimate.disagreement + agreementShare(outcome) * (estimate.agreement - estimate.disagreement);
    }
    return weight;
  }

  void estimateTheShare() {
    std::vector<double> log2Ratios;
    // Weights are 100 times a log2 ratio, and estimateShare takes the plain ratio. All blocked
    // pairs count here, whichever key found them.
    for (size_t p = 0; p < blocked_.size(); ++p) log2Ratios.push_back(trainedWeight(p) / 100);
    result_.share = subject_.matchShare > 0 ? subject_.matchShare : kStartShare;
    result_.shareRun = estimateShare(log2Ratios, result_.share, options_.limits);
    // The cutoff is where a pair reaches the asked probability given the estimated share, rounded
    // to a whole weight.
    result_.cutoff = static_cast<int>(std::lround(weightOfProbability(options_.probability, result_.share)));
  }

  // Only adds texts to the problems: the estimates stay as they are and training still returns its
  // result. It reads the rules, the share and the cutoff, so it runs last.
  void check() {
    char text[512];
    for (const EstimateRun &run : result_.runs)
      if (!run.outcome.converged) {
        std::string keys;
        for (const std::string &key : run.keys) keys += (keys.empty() ? "" : ", ") + key;
        std::snprintf(text, sizeof text,
                      "the estimate over the pairs of %s did not converge in %d iterations: raise --iterations, "
                      "or check that the comparisons tell true pairs from others",
                      keys.c_str(), run.outcome.iterations);
        result_.problems.push_back(text);
      }
    if (!result_.shareRun.converged)
      result_.problems.push_back("the share of true pairs did not converge in " +
                                 std::to_string(result_.shareRun.iterations) + " iterations: raise --iterations");
    // At m equal to or below u, agreement would add nothing to a pair's weight or lower it.
    for (const ComparisonEstimate &estimate : result_.comparisons)
      if (estimate.ruleM <= estimate.ruleU) {
        std::snprintf(text, sizeof text,
                      "%s: m %.6g is not above u %.6g: the comparison cannot tell true pairs from random ones; "
                      "check its field, its method and its parameter, or leave it out",
                      estimate.label.c_str(), estimate.ruleM, estimate.ruleU);
        result_.problems.push_back(text);
      }
    // The cutoff falls below 0 when the asked probability is under the share of true pairs: 0.5 at
    // a share of 0.6 gives -58.
    if (result_.cutoff < 0) {
      std::snprintf(text, sizeof text,
                    "the cutoff at probability %g is the weight %d, below 0, which a configuration cannot hold: "
                    "ask a higher --probability",
                    options_.probability, result_.cutoff);
      result_.problems.push_back(text);
    }
    if (result_.share > 0.5) {
      std::snprintf(text, sizeof text,
                    "the share of true pairs among the candidates is %.4f, above 0.5: check that the blocking keys "
                    "are not too narrow and that the comparisons' m start above their u",
                    result_.share);
      result_.problems.push_back(text);
    }
  }

  // Held by reference, so the caller's options must outlive the object.
  const TrainOptions &options_;
  // Must stay declared before subject_, whose initialiser reads run_ in both constructors; members
  // are built in order of declaration.
  LinkRun run_;
  TrainSubject subject_;
  PairOutcomes blocked_;
  PairOutcomes sampled_;
  std::vector<OutcomeSet> has_;
  // One for each blocking key, in the order of result_.runs, so a run number in an estimate means
  // the same in both.
  std::vector<EmModel> models_;
  TrainResult result_;
};

}  // namespace

TrainResult trainConfig(const ColumnConfig &config, const TrainOptions &options, ProgressSink &progress,
                        const SourceOpener &open) {
  return Training(config, options, progress, open).train();
}

TrainResult trainRules(LinkConfig config, const TrainOptions &options, ProgressSink &progress) {
  // The configuration is a copy, so a cutoff of 0 can be filled in for the run without changing
  // the caller's. The cutoff in the result is computed from the estimated share and does not use
  // it.
  if (!config.hasCutoff) {
    config.hasCutoff = true;
    config.cutoff = 0;
  }
  return Training(config, options, progress).train();
}

}  // namespace vorn::pipeline
