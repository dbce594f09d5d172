// Random pairs of box footprints of every kind a tracker meets, from a fixed
// seed: the sweep the overlap tests run.
#pragma once

#include <array>
#include <cmath>
#include <random>
#include <utility>

#include <ostrel/core/state.h>

#include "state_test_support.h"

namespace ostrel::core::test {

// The geometric relation between the two footprints that make draws for each kind.
enum class PairKind {
  General,
  Identical,
  NearlyIdentical,
  Nested,
  EdgeSharing,
  CornerTouching,
  Crossing,
  FarApart
};

// Lets a test sweep every kind; its size of 8 must match the enumerators.
inline constexpr std::array<PairKind, 8> ALL_PAIR_KINDS = {
    PairKind::General,     PairKind::Identical,      PairKind::NearlyIdentical, PairKind::Nested,
    PairKind::EdgeSharing, PairKind::CornerTouching, PairKind::Crossing,        PairKind::FarApart};

// Gives a readable label for test output; "?" is returned for a value outside the listed
// enumerators.
inline char const* nameOf(PairKind kind) {
  switch (kind) {
    case PairKind::General:
      return "general";
    case PairKind::Identical:
      return "identical";
    case PairKind::NearlyIdentical:
      return "nearly identical";
    case PairKind::Nested:
      return "nested";
    case PairKind::EdgeSharing:
      return "edge-sharing";
    case PairKind::CornerTouching:
      return "corner-touching";
    case PairKind::Crossing:
      return "crossing";
    case PairKind::FarApart:
      return "far apart";
  }
  return "?";
}

/// Makes pairs with sides of 0.1 to 30 at places within ±50 and any heading.
class OverlapPairs {
 public:
  // mt19937 is deterministic, so the same seed followed by the same sequence of make calls gives
  // the same pairs.
  explicit OverlapPairs(unsigned seed) : random_(seed) {}

  // Every call draws from the shared engine, and the number of draws depends on the kind, so the
  // pairs a call returns depend on all earlier calls.
  std::pair<State, State> make(PairKind kind) {
    float const x = uniform(-50.0f, 50.0f);
    float const y = uniform(-50.0f, 50.0f);
    float const length = side();
    float const width = side();
    float const heading = uniform(-3.14159265f, 3.14159265f);
    State const first = box(x, y, length, width, heading);
    float const c = std::cos(heading);
    float const s = std::sin(heading);
    // A point given in the first box's own frame.
    auto const at = [&](float along, float across) {
      // Rotates (along, across) by the heading and adds the first centre; for heading 0, at(2, 1)
      // is (x + 2, y + 1).
      return std::pair<float, float>{x + c * along - s * across, y + s * along + c * across};
    };
    switch (kind) {
      case PairKind::General: {
        // The second centre lies within one full length and width of the first centre in its
        // frame, so this pair may or may not overlap.
        auto const [px, py] = at(uniform(-length, length), uniform(-width, width));
        return {first, box(px, py, side(), side(), uniform(-3.14159265f, 3.14159265f))};
      }
      case PairKind::Identical:
        return {first, first};
      case PairKind::NearlyIdentical: {
        // A few units in the last place apart in place, size and heading.
        auto const nudge = [this](float v) {
          // The cast truncates toward zero, giving -3 to 3 steps. The loop runs only for a
          // positive count, so each value moves up by 0 to 3 representable floats toward 1e9.
          int steps = static_cast<int>(uniform(-4.0f, 4.0f));
          while (steps-- > 0) v = std::nextafter(v, 1e9f);
          return v;
        };
        return {first, box(nudge(x), nudge(y), nudge(length), nudge(width), nudge(heading))};
      }
      case PairKind::Nested: {
        float const innerLength = length * uniform(0.2f, 0.95f);
        float const innerWidth = width * uniform(0.2f, 0.95f);
        // The centre offset is bounded by half the slack on each axis, which with the same heading
        // keeps the inner box inside. For length 10 and inner length 6 the offset is within ±2, so
        // the inner box spans at most -5 to 5.
        auto const [px, py] = at(uniform(-0.5f, 0.5f) * (length - innerLength),
                                 uniform(-0.5f, 0.5f) * (width - innerWidth));
        return {first, box(px, py, innerLength, innerWidth, heading)};
      }
      case PairKind::EdgeSharing: {
        float const otherLength = side();
        // Placing the centre half of both lengths along the first box's length axis makes the two
        // boxes meet face to face at one end.
        auto const [px, py] = at((length + otherLength) / 2.0f, uniform(-0.5f, 0.5f) * width);
        return {first, box(px, py, otherLength, side(), heading)};
      }
      case PairKind::CornerTouching: {
        float const otherLength = side();
        float const otherWidth = side();
        // Offsetting by half the sum of both lengths and both widths puts one corner of each box
        // on the same point.
        auto const [px, py] = at((length + otherLength) / 2.0f, (width + otherWidth) / 2.0f);
        return {first, box(px, py, otherLength, otherWidth, heading)};
      }
      case PairKind::Crossing: {
        // Long and thin across one another, centres close.
        State const bar = box(x, y, uniform(10.0f, 30.0f), uniform(0.1f, 2.0f), heading);
        auto const [px, py] = at(uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f));
        return {bar, box(px, py, uniform(10.0f, 30.0f), uniform(0.1f, 2.0f),
                         heading + uniform(0.3f, 2.8f))};
      }
      case PairKind::FarApart: {
        // Sides are at most 30, so each half-diagonal is at most about 21.2 and together about
        // 42.4, which is less than the 45 minimum distance, so these boxes never touch.
        float const distance = uniform(45.0f, 200.0f);
        float const direction = uniform(-3.14159265f, 3.14159265f);
        return {first, box(x + distance * std::cos(direction), y + distance * std::sin(direction),
                           side(), side(), uniform(-3.14159265f, 3.14159265f))};
      }
    }
    // Reached only for a value outside the listed enumerators, so every path returns a pair.
    return {first, first};
  }

 private:
  float uniform(float low, float high) {
    // A new distribution object is made for each draw, with values taken from low up to high.
    return std::uniform_real_distribution<float>(low, high)(random_);
  }
  float side() { return uniform(0.1f, 30.0f); }

  std::mt19937 random_;
};

}  // namespace ostrel::core::test
