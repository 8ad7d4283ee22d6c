/*
 * Forms the first clusters by following each unplaced row's nearest-neighbour links until they
 * reach a placed row. It then merges slots pairwise as the MergeStep chooses, compacting the slot
 * vector after each merge. buildChains consumes the link states, and mergeClusters works on the
 * slots it returns.
 */
#include "varnek/varnek.h"

namespace varnek {

std::vector<ClusterSlot> buildChains(std::vector<NeighbourLink>& links) {
  std::vector<ClusterSlot> slots;
  const int geneCount = static_cast<int>(links.size());
  for (int start = 0; start < geneCount; ++start) {
    if (links[start].state != 1) continue;
    ClusterSlot slot;
    int i = start;
    while (links[i].state == 1) {
      slot.members.push_back(i);
      links[i].state = -1;
      const int prev = i;
      i = links[prev].nearest;
      // An edge is weighted only when it leads to a row that is still unplaced, so the edge that
      // closes a chain adds nothing. For example, 0→1→0 at distance 2 gives members {0,1} and
      // weight 2.
      if (links[i].state == 1) slot.weight += links[prev].distance;
    }
    slots.push_back(std::move(slot));
  }
  return slots;
}

void mergeClusters(const std::vector<GeneRow>& rows, int sampleCount, std::vector<ClusterSlot>& slots,
                   double mergeThreshold, MergeStep& step, const PassObserver& observer) {
  // With two or fewer slots, the step is never started.
  if (slots.size() <= 2) return;
  step.start(rows, sampleCount, slots);
  while (slots.size() > 2) {
    const std::optional<MergePass> best = step.bestPair(slots);
    if (!best) return;
    if (observer) observer(*best);
    if (best->score > mergeThreshold) return;
    ClusterSlot& kept = slots[static_cast<std::size_t>(best->a)];
    ClusterSlot& absorbed = slots[static_cast<std::size_t>(best->b)];
    kept.members.insert(kept.members.end(), absorbed.members.begin(), absorbed.members.end());
    kept.weight += absorbed.weight;
    // Moving the last slot into b's place keeps the slots contiguous without shifting any others.
    // kept stays valid because a < b, so a is never the slot that is popped.
    if (static_cast<std::size_t>(best->b) != slots.size() - 1) absorbed = std::move(slots.back());
    slots.pop_back();
    step.merged(best->a, best->b, slots);
  }
}

}  // namespace varnek
