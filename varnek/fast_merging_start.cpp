// The first measurement: every pair of genes in different slots measured once, and every row
// settled from it as soon as its slot's members have all been measured.
#include <algorithm>

#include "varnek/fast_merging_tables.h"

namespace varnek::merging {

// What the first measurement carries from one member to the next.
struct Tables::FirstMeasurement {
  FirstMeasurement(std::size_t geneCount, std::size_t slotCount)
      : squared(QueriesAtOnce * geneCount), slotMinimum(slotCount), firstHalf(slotCount), tail(geneCount) {}

  std::size_t batchFirst = 0;  // the members measured together: from batchFirst ...
  std::size_t batchEnd = 0;    // ... to batchEnd - 1, each against the genes from batchFirst on:
  std::size_t stride = 0;      // a row of `stride` squared sums apiece
  std::vector<double> squared;
  std::vector<double> slotMinimum;  // by later slot: the member's nearest squared sum, then distance
  std::vector<double> firstHalf;    // by later slot: the first half of the member's slot so far
  std::vector<double> tail;  // by position after the slot's stretch: its nearest member's squared sum, then distance
  std::vector<std::size_t> keptSlots;
};

// Every pair of genes in different slots measured once: each member against the genes of the
// slots after its own (the genes lie slot by slot, four members measured at a time). That gives
// slot c's first halves and its distance row beyond its stretch, so row c is settled as soon as
// its last member has been measured; the kept slots after c get their distances to c's members
// and their sums towards c, and c its distances to the genes before it from the earlier rows.
void Tables::measureAll(const std::vector<ClusterSlot>& slots) {
  const std::size_t geneCount = genes_.geneCount();
  FirstMeasurement sweep(geneCount, slots.size());
  for (std::size_t e = 0; e < slots.size(); ++e) {
    if (kept_.of(static_cast<int>(e))) sweep.keptSlots.push_back(e);
  }
  int batch[QueriesAtOnce];
  for (std::size_t x = 0; x < geneCount; ++x) {
    if (x == sweep.batchEnd) {
      sweep.batchFirst = x;
      sweep.batchEnd = std::min(geneCount, x + QueriesAtOnce);
      sweep.stride = geneCount - x;
      for (std::size_t q = x; q < sweep.batchEnd; ++q) batch[q - x] = static_cast<int>(q);
      genes_.measure(batch, static_cast<int>(sweep.batchEnd - x), static_cast<int>(x), sweep.squared.data(),
                     sweep.stride);
    }
    measureFirst(x, sweep);
    const int c = members_.slotAt[x];
    const auto lastMember = static_cast<std::size_t>(members_.positions[static_cast<std::size_t>(c)].back());
    if (x == lastMember) settleMeasured(c, x + 1, sweep, slots);
  }
}

// Member x against the genes after its slot's stretch: its nearest in each later slot goes into
// its slot's first halves and into the kept later slots' distance rows, its squared sums into
// its slot's tail.
void Tables::measureFirst(std::size_t x, FirstMeasurement& sweep) {
  const std::size_t geneCount = genes_.geneCount();
  const std::size_t slotCount = members_.positions.size();
  const int c = members_.slotAt[x];
  const std::vector<int>& own = members_.positions[static_cast<std::size_t>(c)];
  const auto first = static_cast<std::size_t>(own.back() + 1);
  const double* sums = sweep.squared.data() + (x - sweep.batchFirst) * sweep.stride + (first - sweep.batchFirst);
  const std::size_t width = geneCount - first;
  if (static_cast<int>(x) == own.front()) {
    std::fill(sweep.firstHalf.begin() + c + 1, sweep.firstHalf.end(), 0.0);
    std::fill(sweep.tail.begin() + static_cast<std::ptrdiff_t>(first), sweep.tail.end(), Unmeasured);
  }
  // The later slots are stretches one after the other: the nearest of each.
  std::vector<double>& slotMinimum = sweep.slotMinimum;
  std::fill(slotMinimum.begin() + c + 1, slotMinimum.end(), Unmeasured);
  for (std::size_t p = 0; p < width; ++p) {
    double& nearest = slotMinimum[static_cast<std::size_t>(members_.slotAt[first + p])];
    nearest = sums[p] < nearest ? sums[p] : nearest;
  }
  MemberDistances::rootNearest(slotMinimum.data() + c + 1, slotCount - static_cast<std::size_t>(c) - 1);
  for (std::size_t e = static_cast<std::size_t>(c) + 1; e < slotCount; ++e) sweep.firstHalf[e] += slotMinimum[e];
  for (std::size_t e : sweep.keptSlots) {
    if (e > static_cast<std::size_t>(c)) kept_.of(static_cast<int>(e))->distance[x] = slotMinimum[e];
  }
  MemberDistances::takeNearer(sums, width, sweep.tail.data() + first);
}

// Row c, once all its members have been measured against the genes after its stretch.
void Tables::settleMeasured(int c, std::size_t first, FirstMeasurement& sweep, const std::vector<ClusterSlot>& slots) {
  const std::vector<double>& firstHalf = sweep.firstHalf;
  const std::vector<double>& tail = sweep.tail;
  const std::size_t geneCount = genes_.geneCount();
  MemberDistances::rootNearest(sweep.tail.data() + first, geneCount - first);
  if (SlotTables* kept = kept_.of(c)) {
    std::copy(tail.begin() + static_cast<std::ptrdiff_t>(first), tail.end(),
              kept->distance.begin() + static_cast<std::ptrdiff_t>(first));
    std::copy(firstHalf.begin() + c + 1, firstHalf.end(), kept->towards.begin() + c + 1);
    std::copy(firstHalf.begin() + c + 1, firstHalf.end(), kept->firstHalf.begin() + c + 1);
    std::fill(kept->covered.begin(), kept->covered.end(), static_cast<int>(members_.members(c)));
  }
  for (int e = c + 1; e < members_.live; ++e) {
    const std::vector<int>& later = members_.positions[static_cast<std::size_t>(e)];
    double connectionSum = firstHalf[static_cast<std::size_t>(e)];
    if (SlotTables* laterTables = kept_.of(e)) {
      double towardsC = 0.0;
      for (int p : later) {
        connectionSum += tail[static_cast<std::size_t>(p)];
        towardsC += tail[static_cast<std::size_t>(p)];
      }
      laterTables->towards[static_cast<std::size_t>(c)] = towardsC;
    } else {
      for (int p : later) connectionSum += tail[static_cast<std::size_t>(p)];
    }
    scratch_.sum[static_cast<std::size_t>(e)] = connectionSum;
  }
  workOutQuickBounds(c, slots);
  BestTwo found;
  for (int e = c + 1; e < members_.live; ++e) {
    const auto k = static_cast<std::size_t>(e);
    const double quick = scratch_.quick[k];
    scratch_.key[k] = candidateKey(quick);
    if (quick > found.second || quick >= InfiniteDistance) continue;  // neither the best nor the second
    scratch_.key[k] = pairKey(c, e, scratch_.sum[k], slots);
    found.offer(scratch_.key[k], e);
  }
  rows_.settle(c, found);
  noteLikely(c);
}

}  // namespace varnek::merging
