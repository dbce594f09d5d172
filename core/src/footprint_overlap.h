// Exact intersection over union of two box footprints, shared by
// State::overlap and the overlap matrix.
#pragma once

#include <array>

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

/// The footprint of four clockwise corners.
OverlapFootprint overlapFootprintOf(const CornerArray& corners);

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
