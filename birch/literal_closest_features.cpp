// Merging's search as the phase describes it: every merge step measures every pair of live
// features, each centroid computed afresh from the sums for every distance. Slow (cubic in the
// features), plainly right: the oracle of the fast search and the search of birch_literal.
#include "birch/birch.h"

namespace birch {

using clustering::InfiniteDistance;

void LiteralClosestFeatures::start(const FeatureTable&, int sampleCount) { sampleCount_ = sampleCount; }

std::optional<FeaturePair> LiteralClosestFeatures::closestPair(const FeatureTable& table) {
  const std::vector<ClusteringFeature>& features = table.features;
  std::optional<FeaturePair> pair;
  double best = InfiniteDistance;
  for (int a = 0; a < table.featureCount(); ++a) {
    if (!features[a].live()) continue;
    for (int b = a + 1; b < table.featureCount(); ++b) {
      if (!features[b].live()) continue;
      const double d = centroidDistance(features[a], features[b], sampleCount_);
      if (d < best) {
        best = d;
        pair = FeaturePair{a, b};
      }
    }
  }
  return pair;
}

void LiteralClosestFeatures::merged(const FeatureTable&, int, int) {}

}  // namespace birch
