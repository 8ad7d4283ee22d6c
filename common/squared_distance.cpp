/*
 * Finds the largest squared sum whose rounded square root stays within distance, stepping one
 * representable double at a time from distance squared.
 */
#include "common/squared_distance.h"

#include <limits>

namespace clustering {

double squaredBound(double distance) {
  if (std::isnan(distance)) return distance;
  if (distance < 0.0) return -1.0;  // no square root is negative
  constexpr double Up = std::numeric_limits<double>::infinity();
  double bound = distance * distance;
  // Infinity squared is infinity, whose square root already equals distance.
  if (std::isinf(distance)) return bound;
  while (std::sqrt(bound) > distance) bound = std::nextafter(bound, -Up);
  while (!std::isinf(bound) && std::sqrt(std::nextafter(bound, Up)) <= distance) bound = std::nextafter(bound, Up);
  return bound;
}

}  // namespace clustering
