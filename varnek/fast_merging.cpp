/*
 * Hands each merge step to tables that start builds with the keeping limits given at construction;
 * start must run first, since bestPair and merged dereference those tables.
 */
#include "varnek/fast_merging.h"

namespace varnek {

void FastMerging::start(const std::vector<GeneRow>& rows, int sampleCount, const std::vector<ClusterSlot>& slots) {
  tables_.emplace(rows, sampleCount, slots, keeping_);
}

std::optional<MergePass> FastMerging::bestPair(const std::vector<ClusterSlot>& slots) {
  return tables_->bestPair(slots);
}

void FastMerging::merged(int a, int b, const std::vector<ClusterSlot>& slots) { tables_->merged(a, b, slots); }

}  // namespace varnek
