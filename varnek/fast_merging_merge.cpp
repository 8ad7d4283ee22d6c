// Taking in a merge, step by step: measure the members that have no kept tables, continue the
// merged slot's first halves, take in the absorbed slot's distance row and sums, update the
// other slots' sums towards the merged slot and their rows, then reseat the last slot in the
// absorbed one's place and settle the merged slot's row.
#include <algorithm>

#include "varnek/fast_merging_tables.h"
#include "varnek/merge_score.h"

namespace varnek::merging {

// A merge as it is taken in: a absorbs b, and the last slot moves into b's place.
struct Tables::Merge {
  int a;
  int b;
  int last;         // the last live slot, which moves into b's place unless it is b
  int countA;       // a's members before the merge
  int countMerged;  // the merged slot's members
  bool measureA;    // a keeps no tables, so its members are measured
  bool measureB;    // b's members are measured, else its kept tables are read
};

// The slots say the merge already; the tables still hold a and b apart. The merged slot's
// tables are a's kept ones, updated in place, or else built in the scratch.
void Tables::merged(int a, int b, const std::vector<ClusterSlot>& slots) {
  const std::size_t countA = members_.members(a);
  const std::size_t countMerged = countA + members_.members(b);
  const Merge merge{.a = a,
                    .b = b,
                    .last = members_.live - 1,
                    .countA = static_cast<int>(countA),
                    .countMerged = static_cast<int>(countMerged),
                    .measureA = kept_.of(a) == nullptr,
                    .measureB = kept_.measured(b, members_)};
  SlotTables& merged = merge.measureA ? scratch_.merged : *kept_.of(a);
  measureMembers(merge, merged);
  continueFirstHalves(merge, merged);
  takeInAbsorbed(merge, merged);
  SlotTables* keep = kept_.keepFor(a, b, countMerged, members_);
  updateOthersSums(merge, merged);
  reviseRows(merge, merged, slots);
  // Tables newly kept for the merged slot take what the scratch holds, and their old buffers
  // become the scratch.
  if (keep && keep != &merged) std::swap(*keep, merged);
  reseatSlots(merge, keep != nullptr, slots);
  if (keep) {
    settle(a, slots);
  } else {
    settleRow(a, scratch_.merged, /*allComplete=*/true, slots);
  }
}

// Measures a's members when a keeps no tables, and b's when b is measured: in member order and
// in one fetch as far as it goes, so that the first halves folded over a's members continue
// over b's. Each member's distances to every slot fold into the merged slot's first halves and
// into its own slot's sums, and its distance row into its own slot's.
void Tables::measureMembers(const Merge& merge, SlotTables& merged) {
  const std::vector<int>& membersA = members_.positions[static_cast<std::size_t>(merge.a)];
  const std::vector<int>& membersB = members_.positions[static_cast<std::size_t>(merge.b)];
  std::vector<int>& queue = scratch_.queue;
  queue.clear();
  if (merge.measureA) queue.insert(queue.end(), membersA.begin(), membersA.end());
  if (merge.measureB) queue.insert(queue.end(), membersB.begin(), membersB.end());
  const std::size_t measuredA = merge.measureA ? membersA.size() : 0;
  if (merge.measureA) {
    std::fill(merged.firstHalf.begin(), merged.firstHalf.end(), 0.0);
    std::fill(merged.towards.begin(), merged.towards.end(), 0.0);
    std::fill(merged.distance.begin(), merged.distance.end(), InfiniteDistance);
    std::fill(merged.covered.begin(), merged.covered.end(), merge.countA);
  }
  // A first half not complete over a's members cannot take b's yet.
  scratch_.waiting.clear();
  if (!merge.measureA && merge.measureB) {
    for (int e = merge.a + 1; e < members_.live; ++e) {
      const auto k = static_cast<std::size_t>(e);
      if (merged.covered[k] != merge.countA) scratch_.waiting.emplace_back(e, merged.firstHalf[k]);
    }
  }
  if (merge.measureB) {
    std::fill(scratch_.absorbedTowards.begin(), scratch_.absorbedTowards.end(), 0.0);
    std::fill(scratch_.absorbedDistance.begin(), scratch_.absorbedDistance.end(), InfiniteDistance);
  }
  const std::size_t geneCount = genes_.geneCount();
  const auto liveCount = static_cast<std::size_t>(members_.live);
  forEachMember(queue, [&](std::size_t i, const double* toSlot, const double* row) {
    double* towards = i < measuredA ? merged.towards.data() : scratch_.absorbedTowards.data();
    for (std::size_t t = 0; t < liveCount; ++t) {
      merged.firstHalf[t] += toSlot[t];
      towards[t] += toSlot[t];
    }
    MemberDistances::takeNearer(row, geneCount,
                                i < measuredA ? merged.distance.data() : scratch_.absorbedDistance.data());
  });
  for (const auto& [e, half] : scratch_.waiting) merged.firstHalf[static_cast<std::size_t>(e)] = half;
}

// The merged slot's first halves that were complete over a's members now cover b's as well:
// the measurement folded b's members in, or else, towards a kept later slot, b's members'
// distances in that slot's row do. The others wait until their pair becomes a candidate.
void Tables::continueFirstHalves(const Merge& merge, SlotTables& merged) {
  const std::vector<int>& membersB = members_.positions[static_cast<std::size_t>(merge.b)];
  for (int e = merge.a + 1; e < members_.live; ++e) {
    const auto k = static_cast<std::size_t>(e);
    if (merged.covered[k] != merge.countA) continue;
    if (!merge.measureB) {
      const SlotTables* later = kept_.of(e);
      if (!later) continue;
      for (int p : membersB) merged.firstHalf[k] += later->distance[static_cast<std::size_t>(p)];
    }
    merged.covered[k] = merge.countMerged;
  }
}

// The merged slot's distance row is the nearer of a's and b's, and its sums are theirs added.
void Tables::takeInAbsorbed(const Merge& merge, SlotTables& merged) {
  const SlotTables* keptB = kept_.of(merge.b);
  const double* absorbedDistance = merge.measureB ? scratch_.absorbedDistance.data() : keptB->distance.data();
  const double* absorbedTowards = merge.measureB ? scratch_.absorbedTowards.data() : keptB->towards.data();
  for (std::size_t p = 0; p < genes_.geneCount(); ++p)
    merged.distance[p] = absorbedDistance[p] < merged.distance[p] ? absorbedDistance[p] : merged.distance[p];
  for (int t = 0; t < members_.live; ++t)
    merged.towards[static_cast<std::size_t>(t)] += absorbedTowards[static_cast<std::size_t>(t)];
}

// Every slot's sum over its members of their distances to the merged slot, into the kept
// slots' tables; the kept slots before a fold their first halves towards it anew.
void Tables::updateOthersSums(const Merge& merge, const SlotTables& merged) {
  std::vector<double>& towardsMerged = scratch_.towardsMerged;
  std::fill(towardsMerged.begin(), towardsMerged.end(), 0.0);
  for (std::size_t p = 0; p < genes_.geneCount(); ++p)
    towardsMerged[static_cast<std::size_t>(members_.slotAt[p])] += merged.distance[p];
  const auto ka = static_cast<std::size_t>(merge.a);
  for (int s = 0; s < members_.live; ++s) {
    SlotTables* other = kept_.of(s);
    if (!other || s == merge.a) continue;
    other->towards[ka] = towardsMerged[static_cast<std::size_t>(s)];
    if (s < merge.a) {
      double half = 0.0;
      for (int p : members_.positions[static_cast<std::size_t>(s)])
        half += merged.distance[static_cast<std::size_t>(p)];
      other->firstHalf[ka] = half;
      other->covered[ka] = static_cast<int>(members_.members(s));
    }
  }
}

// The rows before a have lost their pairs with a and b and gained the pair with the merged
// slot, bounded by the sums of its terms; the rows after a whose best partner was b lose it.
void Tables::reviseRows(const Merge& merge, const SlotTables& merged, const std::vector<ClusterSlot>& slots) {
  for (int c = 0; c < merge.a; ++c) {
    const auto k = static_cast<std::size_t>(c);
    offerChangedPair(c, merge.a, merge.b, boundKey(c, merge.a, scratch_.towardsMerged[k] + merged.towards[k], slots));
  }
  for (int c = merge.a + 1; c < members_.live; ++c) {
    if (rows_.partner[static_cast<std::size_t>(c)] == merge.b) rows_.settled[static_cast<std::size_t>(c)] = 0;
  }
}

// Row c (c < a) has lost its pairs with a and b and gained the pair with the merged slot a,
// whose score is at least `bound`.
void Tables::offerChangedPair(int c, int a, int b, double bound) {
  const auto k = static_cast<std::size_t>(c);
  const int partner = rows_.partner[k];
  if (!rows_.settled[k] || partner == a || partner == b) {
    rows_.settled[k] = 0;
    rows_.best[k] = std::min(rows_.best[k], bound);
  } else if (bound < rows_.best[k] || (bound == rows_.best[k] && a < partner)) {
    rows_.settled[k] = 0;
    rows_.best[k] = bound;
  } else {
    rows_.second[k] = std::min(rows_.second[k], bound);
  }
}

// Slot a takes b's members; the last slot moves into b's place.
void Tables::reseatSlots(const Merge& merge, bool mergedKept, const std::vector<ClusterSlot>& slots) {
  const bool moved = merge.b != merge.last;
  cache_.merged(merge.a, merge.b, merge.last);
  members_.absorb(merge.a, merge.b);
  if (moved) reseatLastSlot(merge.b, merge.last, mergedKept);
  members_.live = merge.last;
  members_.note(merge.a, slots[static_cast<std::size_t>(merge.a)]);
  if (moved) members_.note(merge.b, slots[static_cast<std::size_t>(merge.b)]);
}

// The last slot takes b's index, with its tables and its place in everyone's tables.
void Tables::reseatLastSlot(int b, int last, bool mergedKept) {
  members_.moveLastInto(b, last);
  kept_.moveLastInto(b, last);
  if (!mergedKept)
    scratch_.merged.firstHalf[static_cast<std::size_t>(b)] = scratch_.merged.firstHalf[static_cast<std::size_t>(last)];
  reseatRows(b, last);
}

// The moved slot's pairs with the slots before b keep their scores but come earlier among
// equals: a settled row is unsettled when the moved pair may score as much as its best and
// comes first now. Its pairs with the slots after b leave their rows for the moved slot's,
// which is left unsettled: each of them scored at least its old row's key with its terms folded
// in the other order.
void Tables::reseatRows(int b, int last) {
  double movedBound = NoCandidate;
  for (int c = 0; c < last; ++c) {
    const auto k = static_cast<std::size_t>(c);
    if (c > b) movedBound = std::min(movedBound, reorderedScoreBound(rows_.best[k], genes_.geneCount()));
    if (!rows_.settled[k]) continue;
    if (rows_.partner[k] == last) {
      if (c < b) {
        rows_.partner[k] = b;
      } else {
        rows_.settled[k] = 0;
      }
    } else if (c < b && rows_.partner[k] > b && rows_.second[k] <= rows_.best[k]) {
      rows_.settled[k] = 0;
    }
  }
  rows_.best[static_cast<std::size_t>(b)] = movedBound;
  rows_.settled[static_cast<std::size_t>(b)] = 0;
}

}  // namespace varnek::merging
