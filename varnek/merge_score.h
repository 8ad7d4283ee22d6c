// The score of merging two slots, and the scores that a pair cannot fall below, which the fast
// merging works out in place of most scores. Each bound follows the roundings of mergeScore
// step by step, so the two are kept side by side: a change to the score is a change to every
// bound below it, and the bound tests hold them to each other on generated pairs.
#pragma once

#include <cstddef>
#include <limits>

namespace varnek {

// The score of merging slots a and b from their connection sum, sizes and weights: closeness
// times interconnectivity, each rounded step by step. Its bounds are below (mergeScoreBound,
// reorderedScoreBound, quickBound); they rest on its roundings.
double mergeScore(double connectionSum, int countA, double weightA, int countB, double weightB);

// Bounds of mergeScore, and why they hold.
//
// The connection sum of slots of na and nb members folds k = na + nb distances, never negative
// and never more than InfiniteDistance, from 0.0 in a fixed order: k - 1 rounded additions,
// each at least (1 - u) times the exact sum of its operands (u = 2^-53), so the fold is at
// least (1 - u)^(k-1) times the exact sum T of the terms and at most (1 + u)^(k-1) times it.
//
// From the terms added in another order: a sum A of the same terms in any order or grouping
// passes each term through at most k rounded additions, so T >= A / (1 + u)^k >= A (1 - u)^k,
// and the fold is at least A (1 - u)^(2k) >= A (1 - 2k u). The bound scores A times
// 1 - (2k + 2) u, which is exact, and the rounded product is at most A (1 - (2k + 1) u): below
// the fold. (Distances are 0 or at least the root of the smallest double, so the product never
// leaves the normal range.) The score never falls as the connection sum grows (each of its
// roundings is monotone and its factors are never negative), so the score of the bound is at
// most the score of the fold, unless one of them is not a number; a bound that is not a number
// is minus infinity.
//
// From the same pair's score with its terms folded in the other order (a slot that moved now
// comes first): the two folds are within a factor (1 - 2k u) of each other, and each factor of
// the score is the sum times constants with at most two roundings, the product one more, so
// the score falls by at most the factor (1 - 2k u)^2 (1 - 2u)^4 >= 1 - (4k + 8) u. The bound
// takes k as large as the gene count and a margin beyond. A score of InfiniteDistance or more
// stays at least InfiniteDistance times that factor; scores so small that their factors may
// have left the normal range give no bound but 0.
//
// From the connection sum itself, with one division instead of the score's five: with both
// weights' sum W above 0 the score is 2 S^2 / ((na wa + nb wb) W) but for at most seven
// roundings down, and the quick quotient of the same is that but for at most five roundings
// up, so the quotient times 1 - 32u is below the score. With both weights 0 the score is
// 2 S^2 / (na + nb) but for two roundings, and so is the quotient. Only while every quantity
// lies far inside the normal range; otherwise there is no quick bound.

// At most mergeScore(fold, ...) for the fold of the terms whose sum in any order is `termSum`.
double mergeScoreBound(double termSum, int countA, double weightA, int countB, double weightB);

// At most the score of a pair whose terms folded in the other order score at least `score`
// (InfiniteDistance or more when the pair was no candidate); no pair has more than `geneCount`
// terms.
double reorderedScoreBound(double score, std::size_t geneCount);

// At most mergeScore(S, countA, weightA, countB, weightB), or minus infinity: the score's
// quotient in one division, taken down by the rounding it may have saved (see above). Written
// without branches, so that a row's bounds are worked out several at a time.
inline double quickBound(double countA, double weightA, double S, double countB, double weightB) {
  constexpr double Low = 0x1p-200;
  constexpr double High = 0x1p200;
  const double W = weightA + weightB;
  const double weighted = countA * weightA + countB * weightB;
  const double divisor = W > 0.0 ? weighted * W : countA + countB;
  const bool normal =
      S >= Low && S <= High && (W == 0.0 || (W >= Low && W <= High && weighted >= Low && weighted <= High));
  const double bound = (2.0 * (S * S)) / divisor * (1.0 - 32.0 * 0x1p-53);
  return normal ? bound : -std::numeric_limits<double>::infinity();
}

// quickBound(countA, weightA, sums[e], counts[e], weights[e]) as out[e] for e < count.
void quickScoreBounds(int countA, double weightA, const double* sums, const double* counts, const double* weights,
                      std::size_t count, double* out);

}  // namespace varnek
