/*
 * Packs each position's gene row once and measures squared sums from the values of up to
 * QueriesAtOnce positions against the packed positions; the static helpers fold rows into
 * elementwise minima and take their roots.
 */
#include "varnek/fast_merging_member_distances.h"

#include <algorithm>

namespace varnek {

using clustering::InfiniteDistance;

MemberDistances::MemberDistances(const std::vector<clustering::GeneRow>& rows, int sampleCount, std::vector<int> geneAt)
    : rows_(rows), geneAt_(std::move(geneAt)), packed_(static_cast<int>(geneAt_.size()), sampleCount) {
  // Position p is packed from row geneAt[p], so the positions given to measure name the same genes
  // as values does.
  for (std::size_t p = 0; p < geneAt_.size(); ++p) packed_.assign(static_cast<int>(p), values(static_cast<int>(p)));
}

const double* MemberDistances::values(int position) const {
  return rows_[static_cast<std::size_t>(geneAt_[static_cast<std::size_t>(position)])].values.data();
}

void MemberDistances::measure(const int* positions, int count, int first, double* out, std::size_t stride) const {
  const double* queries[QueriesAtOnce];
  for (int q = 0; q < count; ++q) queries[q] = values(positions[q]);
  clustering::squaredDistancesMany(queries, count, packed_, first, static_cast<int>(geneAt_.size()), out, stride);
}

void MemberDistances::takeNearer(const double* values, std::size_t count, double* nearest) {
  // A NaN in values compares false and never replaces nearest[p].
  for (std::size_t p = 0; p < count; ++p) nearest[p] = values[p] < nearest[p] ? values[p] : nearest[p];
}

void MemberDistances::rootNearest(double* nearest, std::size_t count) {
  clustering::cappedRoots(nearest, count, InfiniteDistance);
}

}  // namespace varnek
