// Settling a row: its pairs' connection sums from the slot's tables (or from its members
// measured afresh), quick bounds first, and scores only where a bound could be the row's best
// or second; and each pass's best pair, the first row with the smallest key once it is settled.
#include <algorithm>

#include "varnek/fast_merging_tables.h"
#include "varnek/merge_score.h"

namespace varnek::merging {

std::optional<MergePass> Tables::bestPair(const std::vector<ClusterSlot>& slots) {
  for (;;) {
    double best = NoCandidate;
    int row = -1;
    for (int c = 0; c < members_.live; ++c) {
      if (rows_.best[static_cast<std::size_t>(c)] < best) {
        best = rows_.best[static_cast<std::size_t>(c)];
        row = c;
      }
    }
    if (row < 0) return std::nullopt;
    if (rows_.settled[static_cast<std::size_t>(row)])
      return MergePass{row, rows_.partner[static_cast<std::size_t>(row)], best};
    settle(row, slots);
  }
}

// The quick bounds of the pairs (c, e > c) from their connection sums.
void Tables::workOutQuickBounds(int c, const std::vector<ClusterSlot>& slots) {
  const auto from = static_cast<std::size_t>(c) + 1;
  const ClusterSlot& row = slots[static_cast<std::size_t>(c)];
  quickScoreBounds(row.count(), row.weight, scratch_.sum.data() + from, members_.count.data() + from,
                   members_.weight.data() + from, static_cast<std::size_t>(members_.live) - from,
                   scratch_.quick.data() + from);
}

double Tables::pairKey(int c, int e, double connectionSum, const std::vector<ClusterSlot>& slots) const {
  const ClusterSlot& first = slots[static_cast<std::size_t>(c)];
  const ClusterSlot& second = slots[static_cast<std::size_t>(e)];
  return candidateKey(mergeScore(connectionSum, first.count(), first.weight, second.count(), second.weight));
}

double Tables::boundKey(int c, int e, double termSum, const std::vector<ClusterSlot>& slots) const {
  const ClusterSlot& first = slots[static_cast<std::size_t>(c)];
  const ClusterSlot& second = slots[static_cast<std::size_t>(e)];
  return candidateKey(mergeScoreBound(termSum, first.count(), first.weight, second.count(), second.weight));
}

// The members of the slots that look likeliest to be merged next: those of the rows with the
// smallest keys and of their best partners when they were last settled.
const std::vector<int>& Tables::hopedMembers() {
  std::vector<int>& hoped = scratch_.hoped;
  hoped.clear();
  int rows[2] = {-1, -1};
  for (int c = 0; c < members_.live; ++c) {
    const double key = rows_.best[static_cast<std::size_t>(c)];
    if (rows[0] < 0 || key < rows_.best[static_cast<std::size_t>(rows[0])]) {
      rows[1] = rows[0];
      rows[0] = c;
    } else if (rows[1] < 0 || key < rows_.best[static_cast<std::size_t>(rows[1])]) {
      rows[1] = c;
    }
  }
  auto hope = [&](int slot) {
    if (slot < 0 || slot >= members_.live || kept_.of(slot)) return;
    for (int p : members_.positions[static_cast<std::size_t>(slot)]) {
      if (!cache_.holds(p) && hoped.size() < static_cast<std::size_t>(2 * QueriesAtOnce)) hoped.push_back(p);
    }
  };
  for (int row : rows) {
    if (row < 0) continue;
    hope(row);
    for (int partner : rows_.likely[static_cast<std::size_t>(row)]) hope(partner);
  }
  return hoped;
}

// Row c's best partners by their keys (at most the scores), for the members hoped for.
void Tables::noteLikely(int c) {
  std::array<int, 4>& likely = rows_.likely[static_cast<std::size_t>(c)];
  likely.fill(-1);
  double likelyKey[4] = {NoCandidate, NoCandidate, NoCandidate, NoCandidate};
  for (int e = c + 1; e < members_.live; ++e) {
    const double key = scratch_.key[static_cast<std::size_t>(e)];
    if (!(key < InfiniteDistance)) continue;
    int place = 4;
    while (place > 0 && (likely[place - 1] < 0 || key < likelyKey[place - 1])) --place;
    if (place == 4) continue;
    for (int k = 3; k > place; --k) {
      likely[k] = likely[k - 1];
      likelyKey[k] = likelyKey[k - 1];
    }
    likely[place] = e;
    likelyKey[place] = key;
  }
}

// Slot s measured from its members: their distances to every live slot added to `fold` in
// member order, and its distance row into `distance` (either may be null).
void Tables::measureSlot(int s, double* fold, double* distance) {
  const std::size_t geneCount = genes_.geneCount();
  if (distance) std::fill(distance, distance + geneCount, InfiniteDistance);
  const auto slots = static_cast<std::size_t>(members_.live);
  forEachMember(members_.positions[static_cast<std::size_t>(s)],
                [&](std::size_t, const double* toSlot, const double* row) {
                  if (fold) {
                    for (std::size_t t = 0; t < slots; ++t) fold[t] += toSlot[t];
                  }
                  if (distance) MemberDistances::takeNearer(row, geneCount, distance);
                });
}

// Continues the first half of the pair (c, e) over c's members not yet folded: their distances
// to e, in c's member order.
void Tables::completeFirstHalf(int c, int e, double& half, int& covered) {
  const std::vector<int>& own = members_.positions[static_cast<std::size_t>(c)];
  const auto from = own.begin() + covered;
  covered = static_cast<int>(own.size());
  if (const SlotTables* later = kept_.of(e)) {
    for (auto p = from; p != own.end(); ++p) half += later->distance[static_cast<std::size_t>(*p)];
    return;
  }
  const std::vector<int>& other = members_.positions[static_cast<std::size_t>(e)];
  if (static_cast<std::size_t>(own.end() - from) * other.size() > DirectDistances) {
    measureSlot(e, nullptr, scratch_.partnerDistance.data());
    for (auto p = from; p != own.end(); ++p) half += scratch_.partnerDistance[static_cast<std::size_t>(*p)];
    return;
  }
  // Few distances: measured one by one.
  const int sampleCount = genes_.sampleCount();
  for (auto p = from; p != own.end(); ++p) {
    double nearest = InfiniteDistance;
    for (int q : other) {
      const double d = clustering::euclideanDistance(genes_.values(*p), genes_.values(q), sampleCount);
      if (d < nearest) nearest = d;
    }
    half += nearest;
  }
}

void Tables::settle(int c, const std::vector<ClusterSlot>& slots) {
  if (SlotTables* kept = kept_.of(c)) {
    const int complete = static_cast<int>(members_.members(c));
    if (kept_.measured(c, members_) && std::any_of(kept->covered.begin() + c + 1, kept->covered.begin() + members_.live,
                                                   [complete](int covered) { return covered != complete; })) {
      // One measurement completes every first half at once.
      std::fill(kept->firstHalf.begin(), kept->firstHalf.end(), 0.0);
      measureSlot(c, kept->firstHalf.data(), nullptr);
      std::fill(kept->covered.begin(), kept->covered.end(), complete);
    }
    settleRow(c, *kept, /*allComplete=*/false, slots);
    return;
  }
  SlotTables& measured = scratch_.measured;
  std::fill(measured.firstHalf.begin(), measured.firstHalf.end(), 0.0);
  measureSlot(c, measured.firstHalf.data(), measured.distance.data());
  settleRow(c, measured, /*allComplete=*/true, slots);
}

// The connection sum of every pair (c, e > c) from c's distance row and first halves; a first
// half not yet complete leaves the pair its terms summed otherwise: c's sum towards the partner
// and the partner's members' distances in c's row.
void Tables::sumRow(int c, const SlotTables& tables, bool allComplete) {
  const int complete = static_cast<int>(members_.members(c));
  for (int e = c + 1; e < members_.live; ++e) {
    const auto k = static_cast<std::size_t>(e);
    const bool whole = allComplete || tables.covered[k] == complete;
    double sum = whole ? tables.firstHalf[k] : 0.0;
    for (int p : members_.positions[k]) sum += tables.distance[static_cast<std::size_t>(p)];
    scratch_.sum[k] = whole ? sum : tables.towards[k] + sum;
    scratch_.scored[k] = whole ? Scored::Later : Scored::FirstHalfMissing;
  }
}

// Every pair's key from its sum: a bound where the first half is missing, the quick bound where
// it lies above the second smallest key so far, else the score.
void Tables::keyRow(int c, const std::vector<ClusterSlot>& slots) {
  workOutQuickBounds(c, slots);
  double second = NoCandidate;  // so far: above it, a score need not be worked out yet
  for (int e = c + 1; e < members_.live; ++e) {
    const auto k = static_cast<std::size_t>(e);
    if (scratch_.scored[k] == Scored::FirstHalfMissing) {
      scratch_.key[k] = boundKey(c, e, scratch_.sum[k], slots);
    } else if (scratch_.quick[k] > second) {
      scratch_.key[k] = candidateKey(scratch_.quick[k]);
    } else {
      scratch_.key[k] = pairKey(c, e, scratch_.sum[k], slots);
      scratch_.scored[k] = Scored::Exactly;
    }
    second = std::min(second, scratch_.key[k]);
  }
  noteLikely(c);
}

// Settles row c from c's tables (every first half complete when `allComplete`). A first half
// not yet complete is bounded, and completed (and kept) only while its bound is the row's
// smallest key; a pair keyed by a bound is scored only while its key is the row's smallest.
void Tables::settleRow(int c, SlotTables& tables, bool allComplete, const std::vector<ClusterSlot>& slots) {
  sumRow(c, tables, allComplete);
  keyRow(c, slots);
  for (;;) {
    BestTwo found;
    for (int e = c + 1; e < members_.live; ++e) found.offer(scratch_.key[static_cast<std::size_t>(e)], e);
    const int partner = found.partner;
    if (partner < 0 || scratch_.scored[static_cast<std::size_t>(partner)] == Scored::Exactly) {
      rows_.settle(c, found);
      return;
    }
    const auto k = static_cast<std::size_t>(partner);
    if (scratch_.scored[k] == Scored::FirstHalfMissing) {
      completeFirstHalf(c, partner, tables.firstHalf[k], tables.covered[k]);
      scratch_.sum[k] = tables.firstHalf[k];
      for (int p : members_.positions[k]) scratch_.sum[k] += tables.distance[static_cast<std::size_t>(p)];
    }
    scratch_.key[k] = pairKey(c, partner, scratch_.sum[k], slots);
    scratch_.scored[k] = Scored::Exactly;
  }
}

}  // namespace varnek::merging
