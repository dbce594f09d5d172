// The overlap and distance table of two footprints: expected values worked
// out by hand for each pair.
#pragma once

#include <cmath>
#include <ostream>
#include <vector>

#include <ostrel/core/state.h>

#include "state_test_support.h"

namespace ostrel::core::test {

constexpr float PI_F = 3.14159265f;

struct PairCase {
  char const* name;
  State a;
  State b;
  double overlap;
  double distance;
};

inline std::ostream& operator<<(std::ostream& out, PairCase const& c) { return out << c.name; }

inline std::vector<PairCase> overlapTable() {
  return {PairCase{"identical", box(1, 2, 4, 2, 0.3f), box(1, 2, 4, 2, 0.3f), 1.0, 0.0},
          // Union 6, intersection 2.
          PairCase{"half_shifted", box(0, 0, 2, 2), box(1, 0, 2, 2), 1.0 / 3.0, 0.0},
          PairCase{"nested", box(0, 0, 4, 4), box(0.5f, 0.5f, 2, 1, 0, false), 2.0 / 16.0, 0.0},
          PairCase{"sharing_an_edge", box(0, 0, 2, 2), box(2, 0, 2, 2), 0.0, 0.0},
          PairCase{"apart", box(0, 0, 1, 1), box(3, 0, 1, 1), 0.0, 2.0},
          PairCase{"apart_diagonally", box(0, 0, 2, 2), box(5, 6, 2, 2), 0.0, 5.0},
          // 10 × 1 crossing 10 × 1: intersection 1, union 19. No corner of
          // either lies in the other, so the nearest corner is 4.5 away.
          PairCase{"plus_sign", box(0, 0, 10, 1), box(0, 0, 10, 1, PI_F / 2), 1.0 / 19.0, 4.5},
          // A 2 × 2 square and the same square turned by 45°: the intersection is
          // a regular octagon of area 8(√2 − 1), the IoU 1/√2, and every corner
          // lies √2 − 1 outside the other square.
          PairCase{"turned_square", box(0, 0, 2, 2), box(0, 0, 2, 2, PI_F / 4),
                   1.0 / std::sqrt(2.0), std::sqrt(2.0) - 1.0},
          // Side by side along a diagonal: the bounding boxes overlap, the
          // boxes are 0.5 apart.
          PairCase{"parallel_diagonal_neighbours", box(0, 0, 4, 1, PI_F / 4),
                   box(-1.5f * std::sqrt(0.5f), 1.5f * std::sqrt(0.5f), 4, 1, PI_F / 4), 0.0, 0.5},
          PairCase{"two_points", point(0, 0), point(3, 4), 0.0, 5.0},
          PairCase{"point_inside_a_box", point(0.5f, 0.25f), box(0, 0, 2, 2), 0.0, 0.0},
          PairCase{"point_outside_a_box", point(4, 0), box(0, 0, 2, 2), 0.0, 3.0},
          // Zero-width boxes on one line: no union area, so no overlap.
          PairCase{"flat_boxes_on_one_line", box(0, 0, 2, 0), box(0.5f, 0, 2, 0), 0.0, 0.0}};
}

}  // namespace ostrel::core::test
