// The packed distances are the very sums of euclideanDistance, with every instruction set the
// processor has, for every range and query count, and the bounded ones only ever stop a sum that
// could not come back below its bound; the capped roots are the roots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "bench/matrix_generator.h"
#include "common/gene_row.h"
#include "common/packed_vectors.h"
#include "support/each_vector_level.h"

namespace {

using clustering::PackedVectors;

// Bit pattern of a double, so comparisons tell -0.0 from 0.0 and count a NaN equal to the same
// NaN.
std::uint64_t bits(double value) {
  std::uint64_t out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

// The squared sum that euclideanDistance takes the root of: its root, compared bit for bit.
testing::AssertionResult sameAsEuclidean(double squared, const clustering::GeneRow& a, const clustering::GeneRow& b,
                                         int sampleCount) {
  const double expected = clustering::euclideanDistance(a, b, sampleCount);
  // The square root of the packed sum must give exactly the bits euclideanDistance returns,
  // infinities and NaNs included.
  if (bits(std::sqrt(squared)) == bits(expected)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "root of " << squared << " is not " << expected;
}

using testsupport::EachVectorLevel;

// Tables of every shape, sample counts around the bound checks and the lane width, and a few
// values that overflow, are infinite or not a number.
std::vector<generated::Matrix> tables() {
  std::vector<generated::Matrix> matrices;
  // A fixed seed, so every run draws the same tables.
  generated::Draws draws(77);
  for (generated::Shape shape : generated::AllShapes) {
    for (int sampleCount : {0, 1, 7, 9, 40, 100}) {
      generated::Matrix matrix = generated::generateMatrix(draws, shape, draws.between(1, 45), sampleCount);
      // About one table in three gets one odd value at a drawn row and sample; tables with no
      // samples have no slot to hold it.
      if (sampleCount > 0 && draws.between(0, 2) == 0) {
        const double odd[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), -0.0};
        auto& row = matrix.rows[static_cast<std::size_t>(draws.between(0, static_cast<int>(matrix.rows.size()) - 1))];
        row.values[static_cast<std::size_t>(draws.between(0, sampleCount - 1))] = odd[draws.between(0, 3)];
      }
      matrices.push_back(std::move(matrix));
    }
  }
  return matrices;
}

TEST_P(EachVectorLevel, EverySumIsTheEuclideanSumWhateverTheRangeOrQueries) {
  for (const generated::Matrix& matrix : tables()) {
    const int n = static_cast<int>(matrix.rows.size());
    const PackedVectors packed = PackedVectors::ofRows(matrix.rows, matrix.sampleCount);
    // Room for up to seven query rows of n results; query q's results start at q*n, the stride
    // passed last.
    std::vector<double> out(static_cast<std::size_t>(n) * 7);
    // Ranges start at 0, at 1, a third in and at the last vector, and end one past the start,
    // three quarters in, or at n. For example, with n=12 and first=4, last runs over 4, 5, 9, 12,
    // and 4 is skipped as empty.
    for (int first : {0, 1, n / 3, n - 1}) {
      for (int last : {first, first + 1, n - n / 4, n}) {
        if (last <= first || last > n) continue;
        for (int queryCount : {1, 2, 4, 7}) {
          // Query counts stay within the seven slots of queries and within n.
          if (queryCount > n) continue;
          const double* queries[7];
          // Query q is row (first+q) mod n, wrapping round to the start.
          for (int q = 0; q < queryCount; ++q) queries[q] = matrix.rows[static_cast<std::size_t>((first + q) % n)].values.data();
          clustering::squaredDistancesMany(queries, queryCount, packed, first, last, out.data(), static_cast<std::size_t>(n));
          for (int q = 0; q < queryCount; ++q) {
            const auto& query = matrix.rows[static_cast<std::size_t>((first + q) % n)];
            for (int k = first; k < last; ++k) {
              // The sum for vector k lands at offset k-first in query q's row.
              ASSERT_TRUE(sameAsEuclidean(out[static_cast<std::size_t>(q * n + k - first)], query,
                                          matrix.rows[static_cast<std::size_t>(k)], matrix.sampleCount))
                  << matrix.label << ", query " << q << " of " << queryCount << ", vector " << k;
            }
          }
        }
        const auto& query = matrix.rows[static_cast<std::size_t>(first)];
        // The single-query form writes vector k's sum at out[k-first].
        clustering::squaredDistances(query.values.data(), packed, first, last, out.data());
        for (int k = first; k < last; ++k) {
          ASSERT_TRUE(sameAsEuclidean(out[static_cast<std::size_t>(k - first)], query,
                                      matrix.rows[static_cast<std::size_t>(k)], matrix.sampleCount))
              << matrix.label << ", vector " << k << " from " << first;
        }
      }
    }
  }
}

TEST_P(EachVectorLevel, ABoundedSumStopsOnlyAboveItsBound) {
  for (const generated::Matrix& matrix : tables()) {
    const int n = static_cast<int>(matrix.rows.size());
    const PackedVectors packed = PackedVectors::ofRows(matrix.rows, matrix.sampleCount);
    std::vector<double> exact(static_cast<std::size_t>(n));
    std::vector<double> bounded(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double* query = matrix.rows[static_cast<std::size_t>(i)].values.data();
      clustering::squaredDistances(query, packed, 0, n, exact.data());
      // Bounds at the sums themselves decide exactly there.
      for (double bound : {-1.0, 0.0, exact[static_cast<std::size_t>(n / 2)], 1e300}) {
        // allFinite is worked out per query and passed in, as packed.finite is per vector.
        const bool finite = clustering::allFinite(query, matrix.sampleCount);
        clustering::squaredDistancesBounded(query, finite, packed, 0, n, bound, bounded.data());
        for (int k = 0; k < n; ++k) {
          const double full = exact[static_cast<std::size_t>(k)];
          const double got = bounded[static_cast<std::size_t>(k)];
          // A sum may stop early only when the query and the vector are both finite and the result
          // lies above the bound. It must then be at most the full sum, and the full sum must lie
          // above the bound too. Anything else must match the full sum bit for bit; with bound -1,
          // every finite pair may stop.
          const bool mayDiffer = finite && packed.finite(k) && got > bound;
          if (mayDiffer) {
            ASSERT_TRUE(got <= full && full > bound) << matrix.label << ": " << got << " against " << full;
          } else {
            ASSERT_EQ(bits(got), bits(full)) << matrix.label << ", query " << i << ", vector " << k << ", bound " << bound;
          }
        }
      }
    }
  }
}

TEST_P(EachVectorLevel, CappedRootsAreTheRootsOrTheCap) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Eleven values, so that every width of the wider instructions leaves a rest.
  std::vector<double> values = {0.0, 2.0, 1e-300, 4.0, 999998.0 * 999998.0, 999999.0 * 999999.0, 1e13, inf, nan, -1.0,
                                7.0};
  std::vector<double> capped = values;
  clustering::cappedRoots(capped.data(), capped.size(), 999999.0);
  for (std::size_t k = 0; k < values.size(); ++k) {
    const double root = std::sqrt(values[k]);
    // The cap is 999999. 999998 squared roots to 999998, under it; 999999 squared and 1e13 give
    // the cap. Infinity, NaN and -1 also give the cap, since a NaN or infinite root is not below
    // it.
    EXPECT_EQ(bits(capped[k]), bits(root < 999999.0 ? root : 999999.0)) << values[k];
  }
}

// Instantiates each TEST_P above once per vector level named by EACH_VECTOR_LEVEL.
EACH_VECTOR_LEVEL(EachVectorLevel);

}  // namespace
