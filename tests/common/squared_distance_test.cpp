// The forms of the distance rule: a sum left early lies above its bound and at most the whole
// sum, never at a bound it only reaches; the squared bound decides exactly as the roots would.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bench/matrix_generator.h"
#include "common/squared_distance.h"

namespace {

TEST(SquaredDistanceUpTo, LeavesASumOnlyOnceItLiesAboveItsBound) {
  generated::Draws draws(31);
  for (generated::Shape shape : generated::AllShapes) {
    const generated::Matrix matrix = generated::generateMatrix(draws, shape, 5, 9);
    for (const clustering::GeneRow& a : matrix.rows) {
      for (const clustering::GeneRow& b : matrix.rows) {
        const double whole = clustering::squaredDistance(a.values, b.values, matrix.sampleCount);
        // Every running value as a bound, so that a sum that merely reaches its bound is seen.
        std::vector<double> bounds = {-1.0};
        double running = 0.0;
        for (int s = 0; s < matrix.sampleCount; ++s) {
          bounds.push_back(running);
          running = clustering::plusSquaredDifference(running, a.values[s], b.values[s]);
        }
        bounds.push_back(running);
        for (double bound : bounds) {
          const double got = clustering::squaredDistanceUpTo(a.values, b.values, matrix.sampleCount, bound);
          if (whole <= bound) {
            ASSERT_EQ(got, whole) << matrix.label << ", bound " << bound;
          } else {
            ASSERT_TRUE(got > bound && got <= whole) << matrix.label << ": " << got << ", bound " << bound;
          }
        }
      }
    }
  }
}

TEST(SquaredBound, TheRootOfASumIsWithinTheDistanceExactlyWhenTheSumIsWithinTheBound) {
  const double huge = std::numeric_limits<double>::max();
  for (double distance : {0.0, 0.1, 0.5, 1.0, 2.0, 3.0, 1e-300, 7.25, 999999.0, 1e154, 1.5e154, huge}) {
    const double bound = clustering::squaredBound(distance);
    EXPECT_LE(std::sqrt(bound), distance) << distance;
    EXPECT_GT(std::sqrt(std::nextafter(bound, std::numeric_limits<double>::infinity())), distance) << distance;
  }
  EXPECT_LT(clustering::squaredBound(-1.0), 0.0);
  EXPECT_TRUE(std::isnan(clustering::squaredBound(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isinf(clustering::squaredBound(std::numeric_limits<double>::infinity())));
}

}  // namespace
