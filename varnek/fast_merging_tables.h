// The fast merging's tables, what each of them holds, and the class that keeps them through the
// passes; fast_merging.h says why they stay exact. fast_merging_tables.cpp builds them,
// fast_merging_start.cpp fills them with the first measurement of every pair,
// fast_merging_rows.cpp settles the rows and finds each pass's best pair, and
// fast_merging_merge.cpp takes in each merge.
//
// Positions: the genes lie slot by slot as the chains came (so every slot is one stretch at the
// start); merges move no gene, so later a slot's members are several stretches. Rows: row c
// holds the pairs (c, e > c). A settled row's best is exact; an unsettled row's is a bound.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "varnek/fast_merging_member_cache.h"
#include "varnek/fast_merging_member_distances.h"
#include "varnek/varnek.h"

namespace varnek::merging {

using clustering::InfiniteDistance;

// How much the tables keep.
struct Keeping {
  std::size_t keptMembers;  // slots of fewer members are measured whenever needed
  std::size_t tableBytes;   // at most this much for the kept tables
  // A kept slot absorbed into another, or settled with first halves to complete, is measured
  // when it has at most this many members (one fetch); a larger one's first halves are
  // completed pair by pair, when a pair's bound makes it a candidate.
  std::size_t measuredKeptMembers;
  std::size_t cachedMembers;  // measured members kept for later (fast_merging_member_cache.h)
};

constexpr double NoCandidate = std::numeric_limits<double>::infinity();
constexpr double Unmeasured = MemberDistances::Unmeasured;
constexpr int QueriesAtOnce = MemberDistances::QueriesAtOnce;
// A first half missing more distances than this is completed from the partner's measured
// members: a candidate partner is likely to be absorbed next, and then it is measured anyway.
constexpr std::size_t DirectDistances = 32;

// A pair's score as a candidate: only scores below InfiniteDistance can be a pass's best.
inline double candidateKey(double score) { return score < InfiniteDistance ? score : NoCandidate; }

// The smallest key of a row met first, and the smallest of the others.
struct BestTwo {
  double best = NoCandidate;
  double second = NoCandidate;
  int partner = -1;
  void offer(double key, int e) {
    if (key < best) {
      second = best;
      best = key;
      partner = e;
    } else if (key < second) {
      second = key;
    }
  }
};

// The tables of one slot (see fast_merging.h), or the same for a slot measured afresh.
struct SlotTables {
  SlotTables(std::size_t geneCount, std::size_t slotCount)
      : distance(geneCount), towards(slotCount), firstHalf(slotCount), covered(slotCount) {}
  std::vector<double> distance;   // by position: the gene's distance to the slot's nearest member
  std::vector<double> towards;    // by slot t: the sum over this slot's members of their distance to t
  std::vector<double> firstHalf;  // by slot e after this one: the pair's first half, folded ...
  std::vector<int> covered;       // ... over this many of the slot's first members
};

// Which live slot holds each gene, and each slot's members.
struct SlotMembers {
  // The genes slot by slot in member order, so that at the start every slot is one stretch.
  explicit SlotMembers(const std::vector<ClusterSlot>& slots);

  std::size_t members(int s) const { return positions[static_cast<std::size_t>(s)].size(); }
  // The slot's count and weight as the slots say them.
  void note(int s, const ClusterSlot& slot) {
    count[static_cast<std::size_t>(s)] = slot.count();
    weight[static_cast<std::size_t>(s)] = slot.weight;
  }
  // Slot a takes b's members, after its own.
  void absorb(int a, int b);
  // The last slot takes b's index.
  void moveLastInto(int b, int last);

  int live;
  std::vector<int> slotAt;                  // by position: the live slot holding the gene
  std::vector<std::vector<int>> positions;  // by slot: its members' positions in member order
  std::vector<double> count;                // by slot, side by side for working out bounds
  std::vector<double> weight;
};

// The slots whose tables are kept: at the start the largest, as many as the budget holds; after
// a merge the merged slot keeps tables when it is among the largest.
class KeptTables {
 public:
  KeptTables(std::size_t geneCount, const Keeping& keeping, const SlotMembers& members);

  SlotTables* of(int s) const { return tables_[static_cast<std::size_t>(s)].get(); }
  // Measured from its members when needed: a slot without tables, or a kept one of one fetch.
  bool measured(int s, const SlotMembers& members) const {
    return !of(s) || members.members(s) <= keeping_.measuredKeptMembers;
  }
  // The tables for the slot merged from a and b: a's or b's, else new ones while the budget
  // lasts, else those of the smallest kept slot if it has fewer members. Null: measured afresh.
  SlotTables* keepFor(int a, int b, std::size_t mergedMembers, const SlotMembers& members);
  // The last slot takes b's index, with its tables and its place in everyone's tables.
  void moveLastInto(int b, int last);

 private:
  bool roomForMore() const { return (count_ + 1) * tableBytes_ <= keeping_.tableBytes; }
  SlotTables* keepNew(int s);

  Keeping keeping_;
  std::size_t geneCount_;
  std::size_t tableBytes_;  // what one slot's tables take
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<SlotTables>> tables_;  // by slot, null when not kept
};

// Per row c (the pairs (c, e > c)): see fast_merging.h.
struct RowBests {
  explicit RowBests(std::size_t slotCount)
      : best(slotCount, NoCandidate),
        second(slotCount, NoCandidate),
        partner(slotCount, -1),
        likely(slotCount),
        settled(slotCount, 0) {}

  void settle(int c, const BestTwo& found) {
    const auto k = static_cast<std::size_t>(c);
    best[k] = found.best;
    second[k] = found.second;
    partner[k] = found.partner;
    settled[k] = 1;
  }

  std::vector<double> best;                // the settled best, or a bound of every pair of the row
  std::vector<double> second;              // when settled: a bound of every pair of the row but the best
  std::vector<int> partner;                // when settled: the partner of its best, -1 for none
  std::vector<std::array<int, 4>> likely;  // when last settled: its best partners
  std::vector<char> settled;               // whether the best is exact
};

// How far a pair of the row being settled has been worked out.
enum class Scored : char { Exactly, Later, FirstHalfMissing };

// What a pass or a merge works with for a while; each buffer holds one thing wherever it is used.
struct Scratch {
  Scratch(std::size_t geneCount, std::size_t slotCount);

  SlotTables merged;                            // the merged slot's tables while a merge is taken in, when a keeps none
  SlotTables measured;                          // a slot measured afresh to settle its row
  std::vector<double> absorbedDistance;         // by position: the absorbed slot's distance row, when measured
  std::vector<double> absorbedTowards;          // by slot: the absorbed slot's sums towards it, when measured
  std::vector<double> towardsMerged;            // by slot: its members' distances to the merged slot, summed
  std::vector<std::pair<int, double>> waiting;  // a's first halves that cannot take b's members yet
  std::vector<double> partnerDistance;          // by position: a partner's distance row, to complete a first half
  std::vector<int> queue;                       // positions to measure
  std::vector<int> hoped;                       // positions hoped to be measured soon
  // By partner e while row c is settled: the pair's key, how far it is worked out, its
  // connection sum (or while its first half is missing, its terms summed in another order),
  // and its quick bound.
  std::vector<double> key;
  std::vector<Scored> scored;
  std::vector<double> sum;
  std::vector<double> quick;
};

// The tables of every live slot, kept exact through the merges.
class Tables {
 public:
  // Measures every pair of genes in different slots once and settles every row.
  Tables(const std::vector<GeneRow>& rows, int sampleCount, const std::vector<ClusterSlot>& slots,
         const Keeping& keeping);
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;

  std::optional<MergePass> bestPair(const std::vector<ClusterSlot>& slots);
  void merged(int a, int b, const std::vector<ClusterSlot>& slots);

 private:
  struct FirstMeasurement;
  struct Merge;

  // The first measurement (fast_merging_start.cpp).
  void measureAll(const std::vector<ClusterSlot>& slots);
  void measureFirst(std::size_t x, FirstMeasurement& sweep);
  void settleMeasured(int c, std::size_t first, FirstMeasurement& sweep, const std::vector<ClusterSlot>& slots);

  // Measuring and settling (fast_merging_rows.cpp).
  template <typename Take>
  void forEachMember(const std::vector<int>& queue, Take take);
  void measureSlot(int s, double* fold, double* distance);
  const std::vector<int>& hopedMembers();
  void noteLikely(int c);
  void completeFirstHalf(int c, int e, double& half, int& covered);
  void settle(int c, const std::vector<ClusterSlot>& slots);
  void settleRow(int c, SlotTables& tables, bool allComplete, const std::vector<ClusterSlot>& slots);
  void sumRow(int c, const SlotTables& tables, bool allComplete);
  void keyRow(int c, const std::vector<ClusterSlot>& slots);
  void workOutQuickBounds(int c, const std::vector<ClusterSlot>& slots);
  double pairKey(int c, int e, double connectionSum, const std::vector<ClusterSlot>& slots) const;
  double boundKey(int c, int e, double termSum, const std::vector<ClusterSlot>& slots) const;

  // Taking in a merge, step by step (fast_merging_merge.cpp).
  void measureMembers(const Merge& merge, SlotTables& merged);
  void continueFirstHalves(const Merge& merge, SlotTables& merged);
  void takeInAbsorbed(const Merge& merge, SlotTables& merged);
  void updateOthersSums(const Merge& merge, const SlotTables& merged);
  void reviseRows(const Merge& merge, const SlotTables& merged, const std::vector<ClusterSlot>& slots);
  void offerChangedPair(int c, int a, int b, double bound);
  void reseatSlots(const Merge& merge, bool mergedKept, const std::vector<ClusterSlot>& slots);
  void reseatLastSlot(int b, int last, bool mergedKept);
  void reseatRows(int b, int last);

  MemberDistances genes_;
  MemberCache cache_;
  SlotMembers members_;
  KeptTables kept_;
  RowBests rows_;
  Scratch scratch_;
};

// Hands the members at `queue`, in order, to take(index, distance to every live slot, distance
// to every gene), fetching those not measured yet as they come.
template <typename Take>
void Tables::forEachMember(const std::vector<int>& queue, Take take) {
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (!cache_.holds(queue[i])) cache_.fetch(queue.data() + i, queue.size() - i, hopedMembers());
    cache_.use(queue[i], members_.slotAt, members_.live);
    take(i, cache_.toSlots(queue[i]), cache_.distances(queue[i]));
  }
}

}  // namespace varnek::merging
