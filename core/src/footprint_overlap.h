// Exact intersection over union of two box footprints, shared by
// State::overlap and the overlap matrix.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "footprint.h"

namespace ostrel::core::detail {

/// A footprint prepared for overlap tests: its corners in double (each the
/// exact value of a float corner) and its bounding box.
struct OverlapFootprint {
  std::array<double, 4> x;
  std::array<double, 4> y;
  double minX, minY, maxX, maxY;
  bool hasNaN;
};

/// Writes the footprint of four clockwise corners into `footprint`, in place:
/// a footprint built elsewhere and copied costs as much as building it.
inline void writeOverlapFootprint(const CornerArray& corners, OverlapFootprint& footprint) {
  for (std::size_t i = 0; i < 4; ++i) {
    footprint.x[i] = corners[i].x();
    footprint.y[i] = corners[i].y();
  }
  footprint.minX =
      std::min(std::min(footprint.x[0], footprint.x[1]), std::min(footprint.x[2], footprint.x[3]));
  footprint.maxX =
      std::max(std::max(footprint.x[0], footprint.x[1]), std::max(footprint.x[2], footprint.x[3]));
  footprint.minY =
      std::min(std::min(footprint.y[0], footprint.y[1]), std::min(footprint.y[2], footprint.y[3]));
  footprint.maxY =
      std::max(std::max(footprint.y[0], footprint.y[1]), std::max(footprint.y[2], footprint.y[3]));
  bool hasNaN = false;
  for (std::size_t i = 0; i < 4; ++i) {
    hasNaN = hasNaN || std::isnan(footprint.x[i]) || std::isnan(footprint.y[i]);
  }
  footprint.hasNaN = hasNaN;
}

/// The footprint of four clockwise corners.
inline OverlapFootprint overlapFootprintOf(const CornerArray& corners) {
  OverlapFootprint footprint{};
  writeOverlapFootprint(corners, footprint);
  return footprint;
}

/// The footprint of `state` (see `cornersOf`).
inline OverlapFootprint overlapFootprintOf(const State& state) {
  return overlapFootprintOf(cornersOf(state));
}

/// Intersection over union of two footprints. NaN when a corner of either is
/// NaN; exactly 0 when their interiors do not meet or the union has no area;
/// otherwise the intersection by convex clipping, within a few units of
/// rounding of the exact value, in [0, 1], and exactly 1 for equal corners.
double footprintOverlap(const OverlapFootprint& a, const OverlapFootprint& b);

}  // namespace ostrel::core::detail
