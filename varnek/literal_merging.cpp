/*
 * Scores every pair of live slots afresh on each pass. Between passes it holds only the rows and
 * sample count that start stored, so a merge leaves nothing to update. Each pair's connection sum
 * goes through mergeScore, and the smallest score wins.
 */
#include "varnek/literal_merging.h"

#include "varnek/merge_score.h"

namespace varnek {

using clustering::euclideanDistance;
using clustering::InfiniteDistance;

namespace {

// Adds, for each member of a, its distance to the nearest member of b, then the same from b to a,
// folding na + nb terms in this fixed order. For example, a = {0} and b = {1,2}, at distances 3
// and 5 from row 0, give 3 + 3 + 5 = 11.
double connectionSum(const std::vector<GeneRow>& rows, int sampleCount, const ClusterSlot& a, const ClusterSlot& b) {
  double sum = 0.0;
  for (int x : a.members) {
    double nearest = InfiniteDistance;
    for (int y : b.members) {
      const double d = euclideanDistance(rows[x], rows[y], sampleCount);
      if (d < nearest) nearest = d;
    }
    sum += nearest;
  }
  for (int y : b.members) {
    double nearest = InfiniteDistance;
    for (int x : a.members) {
      const double d = euclideanDistance(rows[y], rows[x], sampleCount);
      if (d < nearest) nearest = d;
    }
    sum += nearest;
  }
  return sum;
}

}  // namespace

void LiteralMerging::start(const std::vector<GeneRow>& rows, int sampleCount, const std::vector<ClusterSlot>&) {
  // Only a pointer to the rows is kept, so the vector must outlive every later bestPair call.
  rows_ = &rows;
  sampleCount_ = sampleCount;
}

std::optional<MergePass> LiteralMerging::bestPair(const std::vector<ClusterSlot>& slots) {
  const int liveSlots = static_cast<int>(slots.size());
  double bestScore = InfiniteDistance;
  int bestA = -1;
  int bestB = -1;
  for (int a = 0; a < liveSlots; ++a) {
    for (int b = a + 1; b < liveSlots; ++b) {
      const double S = connectionSum(*rows_, sampleCount_, slots[a], slots[b]);
      const double score = mergeScore(S, slots[a].count(), slots[a].weight, slots[b].count(), slots[b].weight);
      // bestScore starts at InfiniteDistance and the test is strict, so the first of equal scores
      // is kept and pairs scoring InfiniteDistance or more are never chosen. If no pair qualifies,
      // bestA stays -1 and nothing is returned.
      if (score < bestScore) {
        bestScore = score;
        bestA = a;
        bestB = b;
      }
    }
  }
  if (bestA < 0) return std::nullopt;
  return MergePass{bestA, bestB, bestScore};
}

}  // namespace varnek
