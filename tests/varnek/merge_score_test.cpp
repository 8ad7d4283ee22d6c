// The merge score in both of its forms, and its bounds held below it on generated pairs: the fast
// merging passes over every pair whose bound lies above a row's best, so a bound that exceeds
// its score by one unit in the last place can lose the pair that the method merges.
#include "varnek/merge_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

using namespace varnek;

TEST(MergeScore, WeightedAndUnweightedForms) {
  // Closeness 4.5 times interconnectivity 18.
  EXPECT_EQ(mergeScore(18.0, 2, 1.0, 2, 1.0), 81.0);
  // One weight zero: closeness (58 / 3) / (2 * 1 / 3) = 29, interconnectivity 116.
  EXPECT_EQ(mergeScore(58.0, 2, 1.0, 1, 0.0), 3364.0);
  EXPECT_EQ(mergeScore(58.0, 1, 0.0, 2, 1.0), 3364.0);
  // Both weights zero: closeness 40 / 4, interconnectivity 2 * 40.
  EXPECT_EQ(mergeScore(40.0, 2, 0.0, 2, 0.0), 800.0);
  EXPECT_EQ(mergeScore(0.0, 3, 0.0, 1, 0.0), 0.0);
  // Rounded step by step in the stated order: 274 / 3 times 137 / 6 / (10 / 6).
  const double closeness = (137.0 / 6) / (4 * 2.0 / 6 + 2 * 1.0 / 6);
  const double interconnectivity = (2.0 * 137.0) / 3.0;
  EXPECT_EQ(mergeScore(137.0, 4, 2.0, 2, 1.0), closeness * interconnectivity);
}

namespace {

// A pair of slots as the merging meets them: member counts, chain weights (zero for a single
// gene or identical genes) and the distances whose fold is the connection sum, all of one
// scale, drawn with full mantissas so that every rounding shows.
struct DrawnPair {
  int countA;
  double weightA;
  int countB;
  double weightB;
  std::vector<double> terms;
};

DrawnPair drawPair(std::mt19937_64& random) {
  std::uniform_int_distribution<int> count(1, 40);
  std::uniform_real_distribution<double> spread(0.25, 4.0);
  std::uniform_real_distribution<double> exponent(-6.0, 6.0);
  std::bernoulli_distribution zeroWeight(0.2);
  const double scale = std::pow(10.0, exponent(random));
  DrawnPair pair;
  pair.countA = count(random);
  pair.countB = count(random);
  pair.weightA = zeroWeight(random) ? 0.0 : scale * (pair.countA - 1 + spread(random));
  pair.weightB = zeroWeight(random) ? 0.0 : scale * (pair.countB - 1 + spread(random));
  for (int t = 0; t < pair.countA + pair.countB; ++t) pair.terms.push_back(scale * spread(random));
  return pair;
}

// The terms folded from 0.0, first to last or last to first.
double fold(const std::vector<double>& terms, bool backwards) {
  double sum = 0.0;
  for (std::size_t t = 0; t < terms.size(); ++t) sum += terms[backwards ? terms.size() - 1 - t : t];
  return sum;
}

}  // namespace

TEST(MergeScoreBounds, NoBoundExceedsTheScoreOnGeneratedPairs) {
  std::mt19937_64 random(20240611);
  for (int draw = 0; draw < 20000; ++draw) {
    const DrawnPair pair = drawPair(random);
    SCOPED_TRACE(testing::Message() << "draw " << draw << ": " << pair.countA << " members, weight " << pair.weightA
                                    << ", with " << pair.countB << " members, weight " << pair.weightB);
    const double sum = fold(pair.terms, false);
    const double otherSum = fold(pair.terms, true);
    const double score = mergeScore(sum, pair.countA, pair.weightA, pair.countB, pair.weightB);
    const double otherScore = mergeScore(otherSum, pair.countA, pair.weightA, pair.countB, pair.weightB);

    EXPECT_LE(quickBound(pair.countA, pair.weightA, sum, pair.countB, pair.weightB), score);
    // The same through the row's form, as the tables work it out.
    const double count = pair.countB;
    double quick = 0.0;
    quickScoreBounds(pair.countA, pair.weightA, &sum, &count, &pair.weightB, 1, &quick);
    EXPECT_LE(quick, score);

    EXPECT_LE(mergeScoreBound(otherSum, pair.countA, pair.weightA, pair.countB, pair.weightB), score);
    EXPECT_LE(reorderedScoreBound(otherScore, pair.terms.size()), score);
    if (HasFailure()) return;
  }
}
