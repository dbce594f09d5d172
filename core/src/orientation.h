// Orientation of three points whose coordinates are single-precision values
// held in double, with an exact sign.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace ostrel::core::detail {

/// a + b as the rounded sum and its exact rounding error (Knuth's two-sum).
inline void twoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  double const bVirtual = sum - a;
  double const aVirtual = sum - bVirtual;
  error = (a - aVirtual) + (b - bVirtual);
}

/// The sign (−1, 0 or +1) of the exact sum of `terms`. The terms are added
/// into a non-overlapping expansion (Shewchuk's growth with zero
/// elimination), whose largest component carries the sign of the sum.
template <std::size_t N>
int exactSignOfSum(const std::array<double, N>& terms) {
  std::array<double, N> expansion{};
  std::size_t length = 0;
  for (double const term : terms) {
    double carried = term;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i) {
      double sum = 0.0;
      double error = 0.0;
      twoSum(carried, expansion[i], sum, error);
      if (error != 0.0) {
        expansion[kept++] = error;
      }
      carried = sum;
    }
    if (carried != 0.0) {
      expansion[kept++] = carried;
    }
    length = kept;
  }
  if (length == 0) {
    return 0;
  }
  return expansion[length - 1] > 0.0 ? 1 : -1;
}

/// (a − o) × (b − o): positive when b lies to the left of the line from o to
/// a, negative to the right, 0 on it. Its sign is exact for coordinates that
/// are single-precision values: when the rounded product could have the wrong
/// sign, the sign is recomputed from the six products of the expanded
/// determinant, each exact in double, and only the sign (±1 or 0) is
/// returned.
inline double orientation(double ox, double oy, double ax, double ay, double bx, double by) {
  double const left = (ax - ox) * (by - oy);
  double const right = (ay - oy) * (bx - ox);
  double const determinant = left - right;
  // Shewchuk's first error bound for the rounded determinant.
  constexpr double EPSILON = 1.1102230246251565e-16;  // 2^−53
  constexpr double BOUND = (3.0 + 16.0 * EPSILON) * EPSILON;
  if (std::fabs(determinant) > BOUND * (std::fabs(left) + std::fabs(right))) {
    return determinant;
  }
  return exactSignOfSum(
      std::array<double, 6>{ax * by, -(ay * bx), -(ax * oy), ay * ox, -(ox * by), oy * bx});
}

}  // namespace ostrel::core::detail
