/*
 * Computes the merge score of two slots, along with the values a pair's score cannot fall below.
 * mergeScore fixes the order of roundings. mergeScoreBound shrinks a sum before scoring it,
 * reorderedScoreBound shrinks a score already known, and quickScoreBounds applies quickBound
 * across arrays of candidates.
 */
#include "varnek/merge_score.h"

#include <cmath>
#include <limits>

#include "common/gene_row.h"

namespace varnek {

double mergeScore(double connectionSum, int countA, double weightA, int countB, double weightB) {
  const double S = connectionSum;
  const int na = countA;
  const int nb = countB;
  const double W = weightA + weightB;
  double interconnectivity;
  double closeness;
  // For example, S = 6, na = 1, wa = 2, nb = 2 and wb = 1 give W = 3, interconnectivity 4,
  // closeness 2 / (4/3) = 1.5 and a score of 6. When W is not above 0, the weighted divisors are
  // dropped.
  if (W > 0) {
    interconnectivity = (2.0 * S) / W;
    closeness = (S / (na + nb)) / (na * weightA / (na + nb) + nb * weightB / (na + nb));
  } else {
    interconnectivity = 2.0 * S;
    closeness = S / (na + nb);
  }
  return closeness * interconnectivity;
}

double mergeScoreBound(double termSum, int countA, double weightA, int countB, double weightB) {
  const double terms = static_cast<double>(countA) + static_cast<double>(countB);
  // Here k = na + nb. For example, na = 1 and nb = 2 shrink the sum by 8 * 2^-53 before it is
  // scored.
  const double shrink = 1.0 - (2.0 * terms + 2.0) * 0x1p-53;
  const double score = mergeScore(termSum * shrink, countA, weightA, countB, weightB);
  // A score that is not a number becomes minus infinity, so it rules out no pair.
  return std::isnan(score) ? -std::numeric_limits<double>::infinity() : score;
}

double reorderedScoreBound(double score, std::size_t geneCount) {
  constexpr double SmallestSafe = 0x1p-900;  // far above where a product of two factors can underflow
  const double shrink = 1.0 - (4.0 * static_cast<double>(geneCount) + 16.0) * 0x1p-53;
  // The negated test also catches NaN. Scores below 2^-900 give 0, and negative or NaN scores give
  // minus infinity.
  if (!(score >= SmallestSafe))
    return score < 0.0 || std::isnan(score) ? -std::numeric_limits<double>::infinity() : 0.0;
  // Scores at or above InfiniteDistance are capped before shrinking. nextafter toward 0 then takes
  // one further step down to cover the rounding of the product.
  const double at = score < clustering::InfiniteDistance ? score : clustering::InfiniteDistance;
  return std::nextafter(at * shrink, 0.0);
}

void quickScoreBounds(int countA, double weightA, const double* sums, const double* counts, const double* weights,
                      std::size_t count, double* out) {
  const double na = countA;
  for (std::size_t e = 0; e < count; ++e) out[e] = quickBound(na, weightA, sums[e], counts[e], weights[e]);
}

}  // namespace varnek
