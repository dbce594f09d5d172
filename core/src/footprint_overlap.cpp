#include "footprint_overlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "orientation.h"

namespace ostrel::core::detail {

namespace {

// Smallest union area treated as a real area: the double machine epsilon.
constexpr double MIN_UNION_AREA = std::numeric_limits<double>::epsilon();

// Clipped areas up to this fraction of the squared extent of the pair's
// coordinates are checked with the exact side tests (2^−30).
constexpr double SLIVER_AREA = 9.313225746154785e-10;

struct Point {
  double x, y;
};

// A convex quadrilateral clipped by four half-planes has at most eight
// corners; rounding of the cut points could add a few more, never beyond
// twice the input at each of the four cuts.
constexpr std::size_t CLIP_CAPACITY = 64;
using ClipBuffer = std::array<Point, CLIP_CAPACITY>;

bool apartAlongAxes(const OverlapFootprint& a, const OverlapFootprint& b) {
  return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
}

// True when a side of `sides` leaves the whole of `other` on its outer side
// or on the side's line: the interiors cannot meet. The side tests are exact,
// so boxes that only touch, and boxes apart by any gap however small, give
// true.
bool separatedBySideOf(const OverlapFootprint& sides, const OverlapFootprint& other) {
  for (std::size_t i = 0; i < 4; ++i) {
    std::size_t const next = (i + 1) % 4;
    bool allOutside = true;
    for (std::size_t k = 0; k < 4 && allOutside; ++k) {
      // Clockwise ring: the interior lies to the right of each side, where
      // the orientation is negative.
      allOutside = orientation(sides.x[i], sides.y[i], sides.x[next], sides.y[next], other.x[k],
                               other.y[k]) >= 0.0;
    }
    if (allOutside) {
      return true;
    }
  }
  return false;
}

// Twice the area of a clockwise ring, positive.
double twiceArea(const Point* ring, std::size_t count) {
  double sum = 0.0;
  Point const* previous = &ring[count - 1];
  for (std::size_t i = 0; i < count; ++i) {
    sum += previous->y * ring[i].x - previous->x * ring[i].y;
    previous = &ring[i];
  }
  return sum;
}

double cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Twice the area of `subject` clipped by the clockwise convex `clip`
// (Sutherland–Hodgman). A corner on a clip side counts as inside, so a
// subject lying wholly inside, sides included, comes out corner for corner
// in its own order and gives exactly its own area.
double twiceClippedArea(const std::array<Point, 4>& subject, const std::array<Point, 4>& clip) {
  ClipBuffer buffers[2];
  std::copy(subject.begin(), subject.end(), buffers[0].begin());
  std::size_t count = subject.size();
  int in = 0;
  for (std::size_t e = 0; e < 4 && count > 0; ++e) {
    Point const& from = clip[e];
    Point const& to = clip[(e + 1) % 4];
    ClipBuffer const& input = buffers[in];
    ClipBuffer& output = buffers[1 - in];
    std::size_t written = 0;
    Point const* previous = &input[count - 1];
    double previousSide = cross(from, to, *previous);
    for (std::size_t i = 0; i < count; ++i) {
      Point const& current = input[i];
      double const currentSide = cross(from, to, current);
      bool const currentInside = currentSide <= 0.0;
      if (currentInside != (previousSide <= 0.0)) {
        // The signs differ, so |previousSide| ≤ |previousSide − currentSide|
        // and t stays in [0, 1].
        double const t = previousSide / (previousSide - currentSide);
        output[written++] = Point{previous->x + t * (current.x - previous->x),
                                  previous->y + t * (current.y - previous->y)};
      }
      if (currentInside) {
        output[written++] = current;
      }
      previous = &current;
      previousSide = currentSide;
    }
    count = written;
    in = 1 - in;
  }
  return count >= 3 ? twiceArea(buffers[in].data(), count) : 0.0;
}

}  // namespace

double footprintOverlap(const OverlapFootprint& a, const OverlapFootprint& b) {
  if (a.hasNaN || b.hasNaN) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // Most pairs a tracker compares are clearly apart.
  if (apartAlongAxes(a, b)) {
    return 0.0;
  }
  // Clip around a corner of `a`, so that the coordinates are of the boxes'
  // own size and the areas lose nothing to cancellation.
  double const originX = a.x[0];
  double const originY = a.y[0];
  std::array<Point, 4> ringA;
  std::array<Point, 4> ringB;
  for (std::size_t i = 0; i < 4; ++i) {
    ringA[i] = Point{a.x[i] - originX, a.y[i] - originY};
    ringB[i] = Point{b.x[i] - originX, b.y[i] - originY};
  }
  // The largest magnitude of the translated coordinates. Rounding is
  // monotonic, so it is the translated extreme of the two bounding boxes.
  double const extent =
      std::max({std::max(a.maxX, b.maxX) - originX, originX - std::min(a.minX, b.minX),
                std::max(a.maxY, b.maxY) - originY, originY - std::min(a.minY, b.minY)});
  double const twiceAreaA = twiceArea(ringA.data(), 4);
  double const twiceAreaB = twiceArea(ringB.data(), 4);
  // The smaller box is clipped by the larger: a box inside the other then
  // keeps its corners and its area exactly, so nested and equal boxes give
  // the exact quotient of their areas.
  bool const aSmaller = twiceAreaA <= twiceAreaB;
  double const smaller = (aSmaller ? twiceAreaA : twiceAreaB) / 2.0;
  double const larger = (aSmaller ? twiceAreaB : twiceAreaA) / 2.0;
  double const clipped =
      (aSmaller ? twiceClippedArea(ringA, ringB) : twiceClippedArea(ringB, ringA)) / 2.0;
  // Rounding moves the clipped corners by a few units in the last place of
  // `extent`, so boxes whose interiors do not meet come out with an area
  // many orders of magnitude below this bound. Such pairs, and pairs that
  // only just overlap, are settled by the exact side tests: boxes that touch
  // or are apart by any gap give exactly 0.
  if (clipped <= SLIVER_AREA * extent * extent &&
      (separatedBySideOf(a, b) || separatedBySideOf(b, a))) {
    return 0.0;
  }
  // The common area lies in [0, smaller box]; clamping keeps rounding from
  // taking the quotient outside [0, 1].
  double const intersection = std::clamp(clipped, 0.0, std::max(smaller, 0.0));
  double const united = larger + (std::max(smaller, 0.0) - intersection);
  if (std::fabs(united) <= MIN_UNION_AREA) {
    return 0.0;
  }
  return intersection / united;
}

}  // namespace ostrel::core::detail
