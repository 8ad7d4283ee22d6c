// Absorption's search as the phase describes it: each row measured against every founded
// feature, each centroid computed afresh from the sums for every distance. Slow, plainly right:
// the oracle of the fast search and the search of birch_literal.
#include "birch/birch.h"

namespace birch {

void LiteralNearestFeature::start(int, int sampleCount, double thresholdDistance) {
  sampleCount_ = sampleCount;
  thresholdDistance_ = thresholdDistance;
}

NearestFeature LiteralNearestFeature::nearest(const FeatureTable& table, const GeneRow& row) {
  NearestFeature best;
  for (int j = 0; j < table.featureCount(); ++j) {
    const double d = centroidDistance(table.features[j], row, sampleCount_);
    if (d < best.distance && d <= thresholdDistance_) best = {d, j};
  }
  return best;
}

void LiteralNearestFeature::changed(const FeatureTable&, int) {}

}  // namespace birch
