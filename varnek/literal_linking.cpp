/*
 * For each row, finds the nearest other row by measuring it against every row.
 */
#include "varnek/literal_linking.h"

namespace varnek {

using clustering::euclideanDistance;
using clustering::InfiniteDistance;

std::vector<NeighbourLink> LiteralLinking::link(const std::vector<GeneRow>& rows, int sampleCount) const {
  const int geneCount = static_cast<int>(rows.size());
  std::vector<NeighbourLink> links(rows.size());
  for (int i = 0; i < geneCount; ++i) {
    double best = InfiniteDistance;
    // With no other row nearer than InfiniteDistance, the candidate stays i and the row links to
    // itself. The strict < keeps the lowest j among equal distances.
    int candidate = i;
    for (int j = 0; j < geneCount; ++j) {
      const double d = euclideanDistance(rows[i], rows[j], sampleCount);
      if (d < best && j != i) {
        best = d;
        candidate = j;
      }
    }
    links[i].nearest = candidate;
    links[i].distance = best;
    links[i].state = 1;
  }
  return links;
}

}  // namespace varnek
