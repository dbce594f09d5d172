#include <ostrel/core/state.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "exact_overlap_reference.h"
#include "overlap_pairs.h"
#include "overlap_table.h"
#include "state_test_support.h"

namespace {

using ostrel::core::State;
using namespace ostrel::core::test;

class OverlapDistanceTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(OverlapDistanceTest, MatchesTheExpectedValuesInBothDirections) {
  PairCase const& c = GetParam();
  EXPECT_NEAR(c.a.overlap(c.b), c.overlap, 1e-6);
  EXPECT_NEAR(c.b.overlap(c.a), c.overlap, 1e-6);
  EXPECT_NEAR(c.a.distance(c.b), c.distance, 1e-5);
  EXPECT_EQ(c.a.distance(c.b), c.b.distance(c.a));
}

TEST_P(OverlapDistanceTest, AgreesWithTheExactReference) {
  PairCase const& c = GetParam();
  EXPECT_NEAR(c.a.overlap(c.b), exactOverlap(c.a, c.b), 1e-9);
  EXPECT_NEAR(c.b.overlap(c.a), exactOverlap(c.b, c.a), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Footprints, OverlapDistanceTest, ::testing::ValuesIn(overlapTable()),
                         [](::testing::TestParamInfo<PairCase> const& info) {
                           return std::string(info.param.name);
                         });

TEST(OverlapDistanceTest, HairlineGapBetweenTurnedBoxesGivesExactlyZero) {
  // Side by side along a diagonal with a gap of about 1e-7.
  float const offset = (1.0f + 1e-7f) * std::sqrt(0.5f);
  State const a = box(0, 0, 4, 1, PI_F / 4);
  State const b = box(-offset, offset, 4, 1, PI_F / 4);
  ASSERT_EQ(exactOverlap(a, b), 0.0);
  EXPECT_EQ(a.overlap(b), 0.0);
  EXPECT_EQ(b.overlap(a), 0.0);
}

TEST(OverlapDistanceTest, TouchingBoundingBoxesGiveZero) {
  // Boxes whose bounding boxes share only the line x = 1.
  State const a = box(0, 0, 2, 2);
  State const b = box(2, 0.5f, 2, 1);
  EXPECT_EQ(a.overlap(b), 0.0);
  EXPECT_EQ(a.distance(b), 0.0);
}

// Two pairs on which the polygon library's union and intersection failed
// (position; length × width; heading; both anchored at their centres).
TEST(OverlapDistanceTest, NestedBoxesGiveTheInnerAreaOverTheOuter) {
  State const outer = box(-36.2194023f, -6.47998667f, 0.336378098f, 1.39280748f, 0.724812746f);
  State const inner = box(-36.1899185f, -6.44403744f, 0.244562939f, 0.974308252f, 0.724812746f);
  double const expected = exactOverlap(outer, inner);
  // The quotient of the two areas, 0.508590, up to the rounding of the float
  // corners (about 4e-6 m at this distance from the origin).
  EXPECT_NEAR(expected, (0.244562939 * 0.974308252) / (0.336378098 * 1.39280748), 5e-6);
  EXPECT_NEAR(outer.overlap(inner), expected, 1e-9);
  EXPECT_NEAR(inner.overlap(outer), expected, 1e-9);
}

TEST(OverlapDistanceTest, BoxesTouchingAtACornerStayWithinZeroToOne) {
  State const a = box(-0.25738579f, -10.02668f, 0.129937947f, 10.7864828f, 2.03325462f);
  State const b = box(14.8517246f, -2.81398582f, 0.441788197f, 22.693449f, 2.03325462f);
  double const expected = exactOverlap(a, b);
  for (double const overlap : {a.overlap(b), b.overlap(a)}) {
    EXPECT_GE(overlap, 0.0);
    EXPECT_LE(overlap, 1.0);
    EXPECT_NEAR(overlap, expected, 1e-9);
    if (expected == 0.0) {
      EXPECT_EQ(overlap, 0.0);
    }
  }
}

// Every kind of pair against exact rational arithmetic on the same corners:
// within 1e-9, exactly 0 where the exact value is 0, exactly 1 for identical
// boxes, never outside [0, 1].
TEST(OverlapDistanceTest, AgreesWithExactArithmeticOverEveryKindOfPair) {
  OverlapPairs pairs(20261212);
  for (PairKind const kind : ALL_PAIR_KINDS) {
    int exactZeros = 0;
    for (int i = 0; i < 1500; ++i) {
      auto const [a, b] = pairs.make(kind);
      double const expected = exactOverlap(a, b);
      double const forward = a.overlap(b);
      double const backward = b.overlap(a);
      SCOPED_TRACE(std::string(nameOf(kind)) + " pair " + std::to_string(i));
      ASSERT_NEAR(forward, expected, 1e-9);
      ASSERT_NEAR(backward, expected, 1e-9);
      ASSERT_GE(std::min(forward, backward), 0.0);
      ASSERT_LE(std::max(forward, backward), 1.0);
      if (expected == 0.0) {
        ASSERT_EQ(forward, 0.0);
        ASSERT_EQ(backward, 0.0);
        ++exactZeros;
      }
      if (kind == PairKind::Identical) {
        ASSERT_EQ(forward, 1.0);
      }
    }
    // The touching kinds really touch: some of them have no common area.
    if (kind == PairKind::FarApart) {
      EXPECT_EQ(exactZeros, 1500);
    }
    if (kind == PairKind::EdgeSharing || kind == PairKind::CornerTouching) {
      EXPECT_GT(exactZeros, 0) << nameOf(kind);
    }
  }
}

TEST(OverlapDistanceTest, WithoutPositionTheOverlapIsNaN) {
  State noPosition = box(0, 0, 2, 2);
  noPosition.position = boost::none;
  EXPECT_TRUE(std::isnan(noPosition.overlap(box(0, 0, 2, 2))));
  EXPECT_TRUE(std::isnan(box(0, 0, 2, 2).overlap(noPosition)));
}

TEST(OverlapDistanceTest, NeitherStateChanges) {
  State const a = box(0, 0, 2, 2);
  State b = box(1, 0, 2, 2);
  State const before = b;
  a.overlap(b);
  a.distance(b);
  EXPECT_EQ(b.position->mean, before.position->mean);
  EXPECT_EQ(b.dimensions->length, before.dimensions->length);
}

}  // namespace
