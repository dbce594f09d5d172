// An independent reference for footprint overlap: the intersection over union
// of the same float corners in exact rational arithmetic.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include <ostrel/core/state.h>

namespace ostrel::core::test {

using Rational = boost::multiprecision::cpp_rational;

struct ExactPoint {
  Rational x, y;
};

inline std::vector<ExactPoint> exactRing(State const& state) {
  std::vector<ExactPoint> ring;
  for (auto const& corner : state.getCorners2D()) {
    // Every float is a dyadic rational; the conversion is exact.
    ring.push_back(
        {Rational(static_cast<double>(corner.x())), Rational(static_cast<double>(corner.y()))});
  }
  return ring;
}

inline Rational exactCross(ExactPoint const& o, ExactPoint const& a, ExactPoint const& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// Area of a clockwise ring (positive), exactly.
inline Rational exactArea(std::vector<ExactPoint> const& ring) {
  Rational twice = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    ExactPoint const& a = ring[i];
    ExactPoint const& b = ring[(i + 1) % ring.size()];
    twice += a.y * b.x - a.x * b.y;
  }
  return twice / 2;
}

/// `subject` clipped by the clockwise convex `clip`, exactly.
inline std::vector<ExactPoint> exactClip(std::vector<ExactPoint> subject,
                                         std::vector<ExactPoint> const& clip) {
  for (std::size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
    ExactPoint const& from = clip[e];
    ExactPoint const& to = clip[(e + 1) % clip.size()];
    std::vector<ExactPoint> output;
    for (std::size_t i = 0; i < subject.size(); ++i) {
      ExactPoint const& previous = subject[(i + subject.size() - 1) % subject.size()];
      ExactPoint const& current = subject[i];
      Rational const sp = exactCross(from, to, previous);
      Rational const sc = exactCross(from, to, current);
      if ((sc <= 0) != (sp <= 0)) {
        Rational const t = sp / (sp - sc);
        output.push_back(
            {previous.x + t * (current.x - previous.x), previous.y + t * (current.y - previous.y)});
      }
      if (sc <= 0) output.push_back(current);
    }
    subject = std::move(output);
  }
  return subject;
}

/// The exact intersection over union of the two footprints' corners,
/// rounded to double once at the end; 0 when the union area is at most the
/// double epsilon, NaN when a corner is NaN.
inline double exactOverlap(State const& a, State const& b) {
  for (State const* s : {&a, &b}) {
    for (auto const& corner : s->getCorners2D()) {
      if (std::isnan(corner.x()) || std::isnan(corner.y())) {
        return std::numeric_limits<double>::quiet_NaN();
      }
    }
  }
  std::vector<ExactPoint> const ringA = exactRing(a);
  std::vector<ExactPoint> const ringB = exactRing(b);
  std::vector<ExactPoint> const common = exactClip(ringA, ringB);
  Rational const intersection = common.size() >= 3 ? exactArea(common) : Rational(0);
  Rational const united = exactArea(ringA) + exactArea(ringB) - intersection;
  if (abs(united) <= Rational(std::numeric_limits<double>::epsilon())) return 0.0;
  return static_cast<double>(intersection / united);
}

}  // namespace ostrel::core::test
