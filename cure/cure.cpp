// The merge loop of cure and the steps it takes with either search: the merge of a pair, the
// new representative point and the order in which the clusters are written.
#include "cure/cure.h"

#include "common/squared_distance.h"

namespace cure {

// Each row starts as its own head with repCount 1, so liveClusterCount equals the gene count; with
// no rows every table is empty.
ClusterTables startClusters(const std::vector<GeneRow>& rows) {
  const int geneCount = static_cast<int>(rows.size());
  ClusterTables tables;
  tables.clusterHead.resize(rows.size());
  tables.representatives.resize(rows.size());
  for (int i = 0; i < geneCount; ++i) {
    tables.clusterHead[i] = i;
    tables.representatives[i].repCount = 1;
    tables.representatives[i].point = rows[i].values;
  }
  tables.liveClusterCount = geneCount;
  return tables;
}

bool mergesAt(const std::optional<ClosestPair>& pair, double distanceThreshold) {
  return pair.has_value() && pair->minDistance <= distanceThreshold;
}

// One pass over all rows relabels the members of both heads to pair.first, the lower head, so
// every head stays the lowest row of its cluster. The mean is summed in ascending row order. Both
// heads are live and head themselves, so memberCount is at least 2 and the division never meets
// zero.
Point mergeClosestPair(const std::vector<GeneRow>& rows, int sampleCount, const ClosestPair& pair,
                       ClusterTables& tables) {
  const int geneCount = static_cast<int>(rows.size());
  Point clusterMean{};
  int memberCount = 0;
  for (int r = 0; r < geneCount; ++r) {
    int& head = tables.clusterHead[r];
    if (head != pair.first && head != pair.second) continue;
    head = pair.first;
    ++memberCount;
    for (int s = 0; s < sampleCount; ++s) clusterMean[s] = clusterMean[s] + rows[r].values[s];
  }
  for (int s = 0; s < sampleCount; ++s) clusterMean[s] = clusterMean[s] / memberCount;
  // Only the retired head's count is cleared; the surviving head's point is rewritten afterwards
  // by updateRepresentative.
  tables.representatives[pair.second].repCount = 0;
  tables.liveClusterCount -= 1;
  return clusterMean;
}

int updateRepresentative(const std::vector<GeneRow>& rows, int sampleCount, int head, const Point& clusterMean,
                         double alpha, ClusterTables& tables) {
  const int geneCount = static_cast<int>(rows.size());
  int farthestMember = head;
  double farthestSquare = 0.0;
  for (int r = head; r < geneCount; ++r) {  // no member lies below its head
    if (tables.clusterHead[r] != head) continue;
    const double square = clustering::squaredDistance(clusterMean, rows[r].values, sampleCount);
    if (square > farthestSquare) {
      farthestSquare = square;
      farthestMember = r;
    }
  }
  Point& point = tables.representatives[head].point;
  // Example: mean 2.0, farthest member 5.0 and alpha 0.5 give (2.0 - 5.0) x 0.5 = -1.5 for that
  // sample.
  for (int s = 0; s < sampleCount; ++s) point[s] = (clusterMean[s] - rows[farthestMember].values[s]) * alpha;
  return farthestMember;
}

void mergeClusters(const std::vector<GeneRow>& rows, int sampleCount, double alpha, double distanceThreshold,
                   ClosestPairSearch& search, ClusterTables& tables) {
  // With two clusters or fewer the loop would not run, so the search is not even started.
  if (tables.liveClusterCount <= 2) return;
  search.start(tables, sampleCount);
  while (tables.liveClusterCount > 2) {
    const std::optional<ClosestPair> pair = search.closestPair(tables);
    if (!mergesAt(pair, distanceThreshold)) return;
    const Point clusterMean = mergeClosestPair(rows, sampleCount, *pair, tables);
    // The order matters: merged is called only after the surviving point is rewritten, so a search
    // that keeps distances between steps measures the new point.
    updateRepresentative(rows, sampleCount, pair->first, clusterMean, alpha, tables);
    search.merged(tables, pair->first, pair->second);
  }
}

// Clusters are numbered when their first row is met, and rows are visited in ascending order, so
// they come out in the order of their lowest rows. Example: heads {0,0,2,0,2} give
// {{0,1,3},{2,4}}.
std::vector<std::vector<int>> clustersByLowestRow(const std::vector<int>& clusterHead) {
  std::vector<std::vector<int>> clusters;
  std::vector<int> clusterOfHead(clusterHead.size(), -1);
  for (int r = 0; r < static_cast<int>(clusterHead.size()); ++r) {
    int& cluster = clusterOfHead[clusterHead[r]];
    if (cluster < 0) {
      cluster = static_cast<int>(clusters.size());
      clusters.emplace_back();
    }
    clusters[cluster].push_back(r);
  }
  return clusters;
}

}  // namespace cure
