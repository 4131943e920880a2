// One-to-one links: every link of every input record at or above the
// cutoff, taken greedily by weight, so that each input and each reference
// record stays in at most one link.
#include <algorithm>

#include "pipeline/link/id_order.h"
#include "pipeline/link/link_run.h"

namespace vorn::pipeline {
namespace {

struct LinkEdge {
  size_t record;     // in the linked records
  size_t candidate;  // in its candidates
};

IdOrder idOrderOf(const std::vector<LinkedRecord> &records) {
  std::vector<const std::string *> ids;
  for (const LinkedRecord &linked : records) {
    ids.push_back(&linked.inputId);
    for (const LinkedRecord::Candidate &candidate : linked.candidates) ids.push_back(&candidate.referenceId);
  }
  return IdOrder(ids);
}

// Heavier first; equal weights by input id, then reference id.
std::vector<LinkEdge> edgesInTakingOrder(const std::vector<LinkedRecord> &records) {
  std::vector<LinkEdge> edges;
  for (size_t r = 0; r < records.size(); ++r)
    for (size_t c = 0; c < records[r].candidates.size(); ++c)
      if (records[r].candidates[c].isLink) edges.push_back({r, c});
  IdOrder order = idOrderOf(records);
  auto candidateOf = [&records](const LinkEdge &edge) -> const LinkedRecord::Candidate & {
    return records[edge.record].candidates[edge.candidate];
  };
  std::stable_sort(edges.begin(), edges.end(), [&](const LinkEdge &a, const LinkEdge &b) {
    const LinkedRecord::Candidate &one = candidateOf(a);
    const LinkedRecord::Candidate &other = candidateOf(b);
    if (one.weight != other.weight) return one.weight > other.weight;
    const std::string &inputA = records[a.record].inputId;
    const std::string &inputB = records[b.record].inputId;
    if (inputA != inputB) return order.less(inputA, inputB);
    return order.less(one.referenceId, other.referenceId);
  });
  return edges;
}

}  // namespace

void LinkRun::keepOneToOne(std::vector<LinkedRecord> &records) {
  std::vector<size_t> kept(records.size(), SIZE_MAX);  // by record: its candidate kept
  std::vector<bool> referenceTaken(references_.size() + 1, false);
  counts_.links = 0;
  counts_.trueLinks = 0;
  for (const LinkEdge &edge : edgesInTakingOrder(records)) {
    long reference = records[edge.record].candidates[edge.candidate].reference;
    if (kept[edge.record] != SIZE_MAX || referenceTaken[static_cast<size_t>(reference)]) continue;
    kept[edge.record] = edge.candidate;
    referenceTaken[static_cast<size_t>(reference)] = true;
    ++counts_.links;
    if (isTrue(records[edge.record], reference)) ++counts_.trueLinks;
  }
  for (size_t r = 0; r < records.size(); ++r) {
    std::vector<LinkedRecord::Candidate> &candidates = records[r].candidates;
    if (candidates.empty() || !candidates[0].isLink) continue;
    if (kept[r] != SIZE_MAX) {
      candidates = {candidates[kept[r]]};
    } else {
      candidates.resize(1);
      candidates[0].isLink = false;
      candidates[0].taken = true;
    }
  }
}

}  // namespace vorn::pipeline
