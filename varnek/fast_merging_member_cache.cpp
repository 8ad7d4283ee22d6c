/*
 * Holds members' rows in a fixed set of entries, found by position through entryOf_. fetch
 * measures up to QueriesAtOnce members that are not held, needed ones first and then hoped ones,
 * and stores their squared sums. use turns an entry's sums into distances and per-slot minima the
 * first time it is called, and merged keeps those minima current as slots merge. distances and
 * toSlots may be read only for held positions, after use.
 */
#include "varnek/fast_merging_member_cache.h"

#include <algorithm>

namespace varnek {

namespace {

constexpr int QueriesAtOnce = MemberDistances::QueriesAtOnce;

}  // namespace

MemberCache::MemberCache(const MemberDistances& genes, std::size_t capacity, std::size_t slotCount)
    : genes_(genes),
      geneCount_(genes.geneCount()),
      slotCount_(slotCount),
      entryOf_(genes.geneCount(), -1),
      entries_(std::max<std::size_t>(capacity, QueriesAtOnce)),
      distances_(entries_.size() * geneCount_),
      toSlots_(entries_.size() * slotCount),
      squared_(QueriesAtOnce * geneCount_) {}

const double* MemberCache::distances(int position) const {
  return distances_.data() + static_cast<std::size_t>(entryOf_[static_cast<std::size_t>(position)]) * geneCount_;
}

const double* MemberCache::toSlots(int position) const {
  return toSlots_.data() + static_cast<std::size_t>(entryOf_[static_cast<std::size_t>(position)]) * slotCount_;
}

// A free entry or the one unused longest, except those of the fetch under way (used at clock_).
int MemberCache::entryFor(int position) {
  // fetch has just raised clock_ past every earlier lastUse, so the strict comparison passes over
  // the entries this fetch claimed; among equal ages the first entry wins.
  int chosen = 0;
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    if (entries_[e].position < 0) {
      chosen = static_cast<int>(e);
      break;
    }
    if (entries_[e].lastUse < entries_[static_cast<std::size_t>(chosen)].lastUse) chosen = static_cast<int>(e);
  }
  Entry& entry = entries_[static_cast<std::size_t>(chosen)];
  // The evicted member leaves entryOf_, so holds reports it absent.
  if (entry.position >= 0) entryOf_[static_cast<std::size_t>(entry.position)] = -1;
  entry.position = position;
  entryOf_[static_cast<std::size_t>(position)] = chosen;
  entry.lastUse = clock_;
  return chosen;
}

void MemberCache::fetch(const int* needed, std::size_t neededCount, const std::vector<int>& hoped) {
  // A member used since the last fetch carries the previous clock value, so it can be evicted by
  // this fetch.
  ++clock_;
  int queries[QueriesAtOnce];
  int count = 0;
  for (std::size_t i = 0; i < neededCount && count < QueriesAtOnce; ++i) {
    // A position that is listed twice is measured once.
    if (!holds(needed[i]) && std::find(queries, queries + count, needed[i]) == queries + count)
      queries[count++] = needed[i];
  }
  for (std::size_t i = 0; i < hoped.size() && count < QueriesAtOnce; ++i) {
    if (!holds(hoped[i]) && std::find(queries, queries + count, hoped[i]) == queries + count)
      queries[count++] = hoped[i];
  }
  if (count == 0) return;
  genes_.measure(queries, count, 0, squared_.data(), geneCount_);
  for (int q = 0; q < count; ++q) {
    const auto entry = static_cast<std::size_t>(entryFor(queries[q]));
    const double* squared = squared_.data() + static_cast<std::size_t>(q) * geneCount_;
    // worked is set to false so that the next use roots these sums and derives the slot distances.
    std::copy(squared, squared + geneCount_, distances_.data() + entry * geneCount_);
    entries_[entry].worked = false;
  }
}

void MemberCache::use(int position, const std::vector<int>& slotAt, int liveSlots) {
  const auto entry = static_cast<std::size_t>(entryOf_[static_cast<std::size_t>(position)]);
  entries_[entry].lastUse = clock_;
  if (entries_[entry].worked) return;
  entries_[entry].worked = true;
  const auto slots = static_cast<std::size_t>(liveSlots);
  double* distance = distances_.data() + entry * geneCount_;
  double* toSlot = toSlots_.data() + entry * slotCount_;
  // slotAt must map every position to a slot below liveSlots. For example, positions 0, 1 and 2 in
  // slots 0, 1 and 0 with sums 9, 4 and 1 give minima 1 and 4, which root to 1 and 2.
  std::fill(toSlot, toSlot + slots, MemberDistances::Unmeasured);
  for (std::size_t p = 0; p < geneCount_; ++p) {
    double& nearest = toSlot[slotAt[p]];
    nearest = distance[p] < nearest ? distance[p] : nearest;
  }
  MemberDistances::rootNearest(toSlot, slots);
  MemberDistances::rootNearest(distance, geneCount_);
}

void MemberCache::merged(int a, int b, int last) {
  const auto ka = static_cast<std::size_t>(a);
  const auto kb = static_cast<std::size_t>(b);
  const auto kl = static_cast<std::size_t>(last);
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    // An unworked entry gets its slot distances at use, from the slotAt of that time.
    if (entries_[e].position < 0 || !entries_[e].worked) continue;
    double* toSlot = toSlots_.data() + e * slotCount_;
    // a takes the smaller value before b's value is overwritten with the last slot's; when b is
    // the last slot, the second step changes nothing.
    toSlot[ka] = toSlot[kb] < toSlot[ka] ? toSlot[kb] : toSlot[ka];
    toSlot[kb] = toSlot[kl];
  }
}

}  // namespace varnek
