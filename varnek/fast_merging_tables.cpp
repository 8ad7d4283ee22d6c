/*
 * Builds the fast merging's tables in dependency order. It lays out the gene positions slot by
 * slot, maps each position to its slot, picks the largest slots whose tables fit the byte budget,
 * and then runs the first measurement. SlotMembers and KeptTables also carry out a merge's
 * bookkeeping: absorbing one slot into another, and moving the last slot into a freed index.
 */
#include "varnek/fast_merging_tables.h"

#include <algorithm>

namespace varnek::merging {

namespace {

// Concatenating the member lists makes position p name gene geneAt[p]. For example, slots {3, 7}
// and {1} give genes 3, 7 and 1 at positions 0, 1 and 2, so every slot starts as one stretch.
std::vector<int> slotOrder(const std::vector<ClusterSlot>& slots) {
  std::vector<int> geneAt;
  for (const ClusterSlot& slot : slots) geneAt.insert(geneAt.end(), slot.members.begin(), slot.members.end());
  return geneAt;
}

}  // namespace

SlotMembers::SlotMembers(const std::vector<ClusterSlot>& slots)
    : live(static_cast<int>(slots.size())), positions(slots.size()), count(slots.size()), weight(slots.size()) {
  // Positions are numbered in the same order as slotOrder, so slotAt and positions agree with the
  // gene layout in genes_.
  int position = 0;
  for (std::size_t s = 0; s < slots.size(); ++s) {
    for (std::size_t m = 0; m < slots[s].members.size(); ++m) {
      slotAt.push_back(static_cast<int>(s));
      positions[s].push_back(position++);
    }
    note(static_cast<int>(s), slots[s]);
  }
}

void SlotMembers::absorb(int a, int b) {
  // b's positions are relabelled to a and appended after a's own, so a's earlier members keep
  // their order; b is left empty.
  std::vector<int>& absorbed = positions[static_cast<std::size_t>(b)];
  for (int p : absorbed) slotAt[static_cast<std::size_t>(p)] = a;
  std::vector<int>& kept = positions[static_cast<std::size_t>(a)];
  kept.insert(kept.end(), absorbed.begin(), absorbed.end());
  absorbed.clear();
}

void SlotMembers::moveLastInto(int b, int last) {
  positions[static_cast<std::size_t>(b)] = std::move(positions[static_cast<std::size_t>(last)]);
  for (int p : positions[static_cast<std::size_t>(b)]) slotAt[static_cast<std::size_t>(p)] = b;
}

KeptTables::KeptTables(std::size_t geneCount, const Keeping& keeping, const SlotMembers& members)
    : keeping_(keeping),
      geneCount_(geneCount),
      tableBytes_(sizeof(double) * (geneCount + 2 * members.positions.size())),
      tables_(members.positions.size()) {
  std::vector<int> bySize;
  for (int s = 0; s < members.live; ++s) {
    if (members.members(s) >= keeping_.keptMembers) bySize.push_back(s);
  }
  // Sorting by members, largest first, with ties kept in slot order; the loop stops at the first
  // slot that no longer fits, so only the largest slots are kept.
  std::stable_sort(bySize.begin(), bySize.end(),
                   [&members](int x, int y) { return members.members(x) > members.members(y); });
  for (int s : bySize) {
    if (!roomForMore()) break;
    keepNew(s);
  }
}

SlotTables* KeptTables::keepNew(int s) {
  tables_[static_cast<std::size_t>(s)] = std::make_unique<SlotTables>(geneCount_, tables_.size());
  ++count_;
  return of(s);
}

SlotTables* KeptTables::keepFor(int a, int b, std::size_t mergedMembers, const SlotMembers& members) {
  std::unique_ptr<SlotTables>& keptA = tables_[static_cast<std::size_t>(a)];
  std::unique_ptr<SlotTables>& keptB = tables_[static_cast<std::size_t>(b)];
  if (keptA) {
    if (keptB) {
      keptB.reset();
      --count_;
    }
    return keptA.get();
  }
  if (keptB) {
    keptA = std::move(keptB);
    return keptA.get();
  }
  // Neither slot kept tables: new ones go only to a merged slot of at least keptMembers, and when
  // the budget is spent they are taken from the smallest kept slot only if it has strictly fewer
  // members. A tie in size goes to the lowest index.
  if (mergedMembers < keeping_.keptMembers) return nullptr;
  if (roomForMore()) return keepNew(a);
  int smallest = -1;
  for (int s = 0; s < members.live; ++s) {
    if (of(s) && (smallest < 0 || members.members(s) < members.members(smallest))) smallest = s;
  }
  if (smallest < 0 || members.members(smallest) >= mergedMembers) return nullptr;
  keptA = std::move(tables_[static_cast<std::size_t>(smallest)]);
  return keptA.get();
}

// The moved slot's first halves start again: its pairs with the slots after b are new to it.
void KeptTables::moveLastInto(int b, int last) {
  const auto kb = static_cast<std::size_t>(b);
  const auto kl = static_cast<std::size_t>(last);
  tables_[kb] = std::move(tables_[kl]);
  // Every earlier slot's column for last moves to b. Row s holds firstHalf and covered only for
  // slots after s, so those move only where b lies after s.
  for (int s = 0; s < last; ++s) {
    SlotTables* other = of(s);
    if (!other) continue;
    other->towards[kb] = other->towards[kl];
    if (s < b) {
      other->firstHalf[kb] = other->firstHalf[kl];
      other->covered[kb] = other->covered[kl];
    }
  }
  if (SlotTables* moved = of(b)) {
    std::fill(moved->firstHalf.begin(), moved->firstHalf.end(), 0.0);
    std::fill(moved->covered.begin(), moved->covered.end(), 0);
  }
}

Scratch::Scratch(std::size_t geneCount, std::size_t slotCount)
    : merged(geneCount, slotCount),
      measured(geneCount, slotCount),
      absorbedDistance(geneCount),
      absorbedTowards(slotCount),
      towardsMerged(slotCount),
      partnerDistance(geneCount),
      key(slotCount),
      scored(slotCount),
      sum(slotCount),
      quick(slotCount) {}

Tables::Tables(const std::vector<GeneRow>& rows, int sampleCount, const std::vector<ClusterSlot>& slots,
               const Keeping& keeping)
    : genes_(rows, sampleCount, slotOrder(slots)),
      cache_(genes_, keeping.cachedMembers, slots.size()),
      members_(slots),
      kept_(genes_.geneCount(), keeping, members_),
      rows_(slots.size()),
      scratch_(genes_.geneCount(), slots.size()) {
  measureAll(slots);
}

}  // namespace varnek::merging
