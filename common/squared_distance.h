// The distance rule every engine measures with, and its forms.
//
// The squared distance of two vectors over their first `sampleCount` values: for each sample in
// order, the difference of the two values, its square, and the running sum begun at 0, each
// rounded to double. The Euclidean distance is its square root. The forms below are the same
// sum, step for step:
// - single precision (korrin): the difference and its square still in double, the running sum
//   rounded to single precision after every addition;
// - early stopping: the sum left as soon as its running value lies above a bound, for values
//   that are all finite (squares are never negative, so the running value only grows);
// - side by side: squared_distance_lanes.h takes the step on registers of several sums at once.
// A vector is anything indexed by sample: a pointer, an array, or a view that computes each
// value, such as a mean from its sums.
//
// No form is ever written out again elsewhere, so that every path of every engine gives the
// same bits; all of them stay inline, so each loop is compiled where it is used.
#pragma once

#include <cmath>

namespace clustering {

// One sample's step: sum + (a - b)^2, the difference, the square and the sum each rounded to
// double.
inline double plusSquaredDifference(double sum, double a, double b) {
  const double difference = a - b;
  return sum + difference * difference;
}

// The single-precision step: the step in double from the running sum, rounded back to float.
inline float plusSquaredDifference(float sum, double a, double b) {
  return static_cast<float>(plusSquaredDifference(static_cast<double>(sum), a, b));
}

// The whole sum, the running value kept in `Sum` (double, or float for single precision).
template <typename Sum = double, typename A, typename B>
inline Sum squaredDistance(const A& a, const B& b, int sampleCount) {
  Sum sum = 0;
  for (int s = 0; s < sampleCount; ++s) sum = plusSquaredDifference(sum, a[s], b[s]);
  return sum;
}

// The early-stopping form: the whole sum when it is not above `bound`, else a running value
// above `bound`, which is at most the whole sum. Only for values that are all finite: with an
// infinity a later infinity minus infinity would turn the sum into no number.
template <typename A, typename B>
inline double squaredDistanceUpTo(const A& a, const B& b, int sampleCount, double bound) {
  double sum = 0.0;
  for (int s = 0; s < sampleCount; ++s) {
    sum = plusSquaredDifference(sum, a[s], b[s]);
    if (sum > bound) break;
  }
  return sum;
}

inline double euclideanDistance(const double* a, const double* b, int sampleCount) {
  return std::sqrt(squaredDistance(a, b, sampleCount));
}

// The same over two rows' values (gene_row.h).
template <typename Row>
  requires requires(const Row& row) { row.values.data(); }
inline double euclideanDistance(const Row& a, const Row& b, int sampleCount) {
  return euclideanDistance(a.values.data(), b.values.data(), sampleCount);
}

// The largest squared sum whose square root is at most `distance`: for a squared sum q,
// sqrt(q) <= distance exactly when q <= squaredBound(distance). NaN stays NaN. A sum cut short
// above it therefore has its root above `distance`, as the whole sum would.
double squaredBound(double distance);

// False when a value is infinite or not a number: such a vector's sums are never cut short.
inline bool allFinite(const double* values, int sampleCount) {
  for (int s = 0; s < sampleCount; ++s) {
    if (!std::isfinite(values[s])) return false;
  }
  return true;
}

}  // namespace clustering
