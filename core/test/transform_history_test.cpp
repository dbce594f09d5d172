/*
 * Checks how a transform history picks or blends entries by time. getTransformFromPoseMap is
 * driven directly with a two-entry map, single-entry maps and an empty one, while
 * interpolateTransform is checked for quaternion sign and nanosecond stamps. The RecordedHistory
 * fixture goes through setTransform and getTransform instead, showing how recording a key trims
 * older entries and how a lookup composes edges. Each logging fixture raises the manager's logger
 * to trace in SetUp, so the captured traces and warnings can be compared line by line against
 * searchTrace and the warning text.
 */
#include <ostrel/core/transform_manager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "transform_test_support.h"

namespace ostrel {
namespace {

using Eigen::Vector3f;
using testing::isDefault;
using testing::makePose;
using testing::samePlacement;
using Texts = std::vector<std::string>;
using Method = TransformManager::InterpolationMethod;

// Ten seconds in nanoseconds: the span of history kept behind the key just recorded, and how far
// past the newest entry a lookup may still answer.
constexpr long WINDOW = 10000000000L;

// Expected text of the warning logged when an Interpolated lookup falls after the newest entry of
// a two-entry history; lookups before the oldest entry log none. It is compared verbatim, so a
// change to the message must be made here too.
std::string const OUT_OF_RANGE_WARNING =
    "Transform time out of range using Interpolated.  Likely sensor data has come in before INS "
    "data. Using extrapolated or MostRecent may be better";

// The three trace lines of a lookup that falls between entries or after them: the requested time,
// then the keys before and after it, padded to line up. A single entry shows its key as both, e.g.
// 100 and 100 for the lookup at 100 + WINDOW.
Texts searchTrace(long time, long before, long after) {
  return {"Searching for pose with time " + std::to_string(time),
          "Pose before                  " + std::to_string(before),
          "Pose after                   " + std::to_string(after)};
}

/// Pose of the {100, 200} history at fraction f: both endpoints turn about Z,
/// so the blend is the position line and the angle line at f.
Pose lineAt(double f) {
  // Example: f = 0.5 gives position (2, 4, 6), angle 0.4 and stamp 150; f = 1.5 gives (4, 8, 12),
  // angle 0.8 and stamp 250, which is what extrapolating to time 250 must produce.
  return makePose(Vector3f(1.0f, 2.0f, 3.0f) + static_cast<float>(f) * Vector3f(2.0f, 4.0f, 6.0f),
                  static_cast<float>(0.2 + 0.4 * f), Vector3f::UnitZ(),
                  static_cast<std::int64_t>(std::lround(100 + 100 * f)));
}

/// What a lookup in the {100: P₁, 200: P₂} history should give.
struct HistoryCase {
  // Becomes the test's name suffix through the instantiation's name generator, and is what PrintTo
  // shows.
  std::string name;
  long time;
  Method method;
  // Raw status code expected from getTransformFromPoseMap; the cases use 0 and 3.
  int status;
  /// Fraction along the line, or NaN for the default pose.
  double fraction;
  // Whether the three searchTrace lines are expected; exact hits on a key and MostRecent lookups
  // log none.
  bool traced;
  bool warned;
};

// Lets GoogleTest print a failing case by its name rather than as raw bytes.
void PrintTo(HistoryCase const& c, std::ostream* out) { *out << c.name; }

class HistoryLookup : public testing::TransformLogging,
                      public ::testing::WithParamInterface<HistoryCase> {
 protected:
  void SetUp() override {
    TransformLogging::SetUp();
    // Trace level is needed: without it the traced cases would find traces() empty.
    load("logger.TransformManager=trace");
  }
  TransformManager manager_;
};

// A NaN fraction means the lookup must leave the default pose; the test checks it with isnan,
// since NaN never compares equal.
double const NONE = std::nan("");

// Each row is a lookup in the {100, 200} history. Beyond the newest entry, Extrapolated continues
// the line to fraction 1.5, while Interpolated refuses with a warning. Past the window the status
// is 3, yet the pose still holds the newest entry. MostRecent returns the newest entry at any
// time, even before the oldest key.
INSTANTIATE_TEST_SUITE_P(
    TwoEntries, HistoryLookup,
    ::testing::Values(
        HistoryCase{"InterpolatedHalfway", 150, TransformManager::Interpolated, 0, 0.5, true,
                    false},
        HistoryCase{"ExtrapolatedHalfway", 150, TransformManager::Extrapolated, 0, 0.5, true,
                    false},
        HistoryCase{"ExactOldest", 100, TransformManager::Interpolated, 0, 0.0, false, false},
        HistoryCase{"ExactNewest", 200, TransformManager::Extrapolated, 0, 1.0, false, false},
        HistoryCase{"BeforeOldestInterpolated", 50, TransformManager::Interpolated, 3, NONE, false,
                    false},
        HistoryCase{"BeforeOldestExtrapolated", 50, TransformManager::Extrapolated, 3, NONE, false,
                    false},
        HistoryCase{"BeyondNewestInterpolated", 250, TransformManager::Interpolated, 3, NONE, true,
                    true},
        HistoryCase{"BeyondNewestExtrapolated", 250, TransformManager::Extrapolated, 0, 1.5, true,
                    false},
        HistoryCase{"PastTheWindow", 200 + WINDOW + 1, TransformManager::Extrapolated, 3, 1.0,
                    false, false},
        HistoryCase{"MostRecentEarly", 50, TransformManager::MostRecent, 0, 1.0, false, false},
        HistoryCase{"MostRecentLate", 900, TransformManager::MostRecent, 0, 1.0, false, false}),
    [](auto const& info) { return info.param.name; });

TEST_P(HistoryLookup, ChoosesOrBlendsTheEntries) {
  HistoryCase const& c = GetParam();
  std::map<double, Pose> const history{{100.0, lineAt(0.0)}, {200.0, lineAt(1.0)}};
  // Starting from a non-default pose shows that the call overwrites its output, also on failure.
  Pose pose = makePose({9.0f, 9.0f, 9.0f}, 1.0f);
  EXPECT_EQ(manager_.getTransformFromPoseMap(history, c.time, c.method, pose), c.status);
  if (std::isnan(c.fraction)) {
    EXPECT_TRUE(isDefault(pose));
  } else {
    Pose const expected = lineAt(c.fraction);
    EXPECT_TRUE(samePlacement(pose, expected));
    EXPECT_EQ(pose.timestamp, expected.timestamp);
  }
  // Traces are compared in full, so a lookup must log exactly these three lines or nothing at all.
  EXPECT_EQ(traces(), c.traced ? searchTrace(c.time, 100, 200) : Texts{});
  EXPECT_EQ(warnings(), c.warned ? Texts{OUT_OF_RANGE_WARNING} : Texts{});
}

class PoseMapTest : public testing::TransformLogging {
 protected:
  void SetUp() override {
    TransformLogging::SetUp();
    load("logger.TransformManager=trace");
  }
  TransformManager manager_;
};

TEST_F(PoseMapTest, AnEmptyHistoryIsNotFound) {
  Pose pose = makePose({1.0f, 0.0f, 0.0f}, 1.0f);
  // An empty map answers NotFound even under MostRecent, and still resets the output to the
  // default pose.
  EXPECT_EQ(manager_.getTransformFromPoseMap({}, 5, TransformManager::MostRecent, pose),
            TransformManager::NotFound);
  EXPECT_TRUE(isDefault(pose));
}

TEST_F(PoseMapTest, ASingleStaticEntryAnswersEveryTimeUnderEveryMethod) {
  Pose const fixed = makePose({1.0f, 2.0f, 3.0f}, 0.7f, Vector3f::UnitY(), 77);
  // Key 0 marks a static entry: it answers at negative times and far past the window, keeps its
  // own stamp 77 instead of taking the lookup time, and logs no trace.
  std::map<double, Pose> const history{{0.0, fixed}};
  for (Method method : {TransformManager::MostRecent, TransformManager::Extrapolated,
                        TransformManager::Interpolated}) {
    for (long time : {-5L, 0L, 123L, 3 * WINDOW}) {
      Pose pose;
      EXPECT_EQ(manager_.getTransformFromPoseMap(history, time, method, pose),
                TransformManager::Success);
      EXPECT_TRUE(samePlacement(pose, fixed));
      EXPECT_EQ(pose.timestamp, 77);
    }
  }
  EXPECT_TRUE(traces().empty());
}

TEST_F(PoseMapTest, ASingleTimedEntryHoldsForTheWindowAfterIt) {
  Pose const only = makePose({1.0f, 2.0f, 3.0f}, 0.7f, Vector3f::UnitY(), 100);
  // A single entry at key 100 answers from 100 through 100 + WINDOW. An exact hit logs nothing,
  // and a later time logs a search whose before and after are both 100. One unit earlier gives the
  // default pose. One unit past the window is out of range yet leaves the entry's placement in the
  // output, and neither case warns.
  std::map<double, Pose> const history{{100.0, only}};
  for (Method method : {TransformManager::Extrapolated, TransformManager::Interpolated}) {
    // Records are cleared for each method, so each pass checks only its own traces.
    clearRecords();
    Pose pose;
    EXPECT_EQ(manager_.getTransformFromPoseMap(history, 100, method, pose),
              TransformManager::Success);
    EXPECT_TRUE(samePlacement(pose, only));
    EXPECT_TRUE(traces().empty());

    EXPECT_EQ(manager_.getTransformFromPoseMap(history, 100 + WINDOW, method, pose),
              TransformManager::Success);
    EXPECT_TRUE(samePlacement(pose, only));
    EXPECT_EQ(traces(), searchTrace(100 + WINDOW, 100, 100));

    EXPECT_EQ(manager_.getTransformFromPoseMap(history, 99, method, pose),
              TransformManager::OutOfRange);
    EXPECT_TRUE(isDefault(pose));

    EXPECT_EQ(manager_.getTransformFromPoseMap(history, 101 + WINDOW, method, pose),
              TransformManager::OutOfRange);
    EXPECT_TRUE(samePlacement(pose, only));
    EXPECT_TRUE(warnings().empty());
  }
}

TEST_F(PoseMapTest, BlendingAnOrientationWithItsNegativeKeepsIt) {
  Pose a = makePose({0.0f, 0.0f, 0.0f}, 0.9f, Vector3f(1.0f, 2.0f, 3.0f));
  Pose b = a;
  // A quaternion and its negative are the same rotation. The blend must return a's coefficients at
  // every fraction, including the extrapolating 1.5, so the result does not depend on which sign b
  // was stored with.
  b.orientation.coeffs() = -a.orientation.coeffs();
  for (float f : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f}) {
    Pose const blended = manager_.interpolateTransform(a, b, f);
    EXPECT_TRUE(blended.orientation.coeffs().isApprox(a.orientation.coeffs(), 1e-6f)) << f;
  }
}

TEST_F(PoseMapTest, BlendedNanosecondStampsOfCurrentDatesStayExact) {
  // Stamps of this size exceed 2^53, so the exact equalities below catch any blend that rounds
  // them through a double: 0.25 of the 100000000 gap must add exactly 25000000, and blending from
  // b back to a at 0.5 lands 50000000 after start.
  std::int64_t const start = 1733900000123456789;
  Pose a;
  a.timestamp = start;
  Pose b;
  b.timestamp = start + 100000000;  // 0.1 s later
  EXPECT_EQ(manager_.interpolateTransform(a, b, 0.25f).timestamp, start + 25000000);
  EXPECT_EQ(manager_.interpolateTransform(a, b, 1.5f).timestamp, start + 150000000);
  EXPECT_EQ(manager_.interpolateTransform(b, a, 0.5f).timestamp, start + 50000000);
}

/// Histories seen through setTransform and getTransform.
class RecordedHistory : public testing::TransformLogging {
 protected:
  /// Records at each time a pose whose x is the time, so a lookup shows
  /// which entry answered.
  void record(std::vector<long> const& times) {
    for (long time : times) {
      manager_.setTransform("A", "B", makePose({static_cast<float>(time), 0.0f, 0.0f}, 0.0f), time);
    }
  }

  // Every lookup here uses Interpolated, so a time before the oldest kept key is out of range;
  // expectOldest relies on that.
  int lookup(std::string const& from, std::string const& to, long time, Pose& pose) {
    return manager_.getTransform(from, to, time, TransformManager::Interpolated, pose);
  }

  /// The oldest key is `oldest` when the lookup there succeeds and one unit
  /// before it is out of range, in both directions.
  void expectOldest(long oldest) {
    Pose pose;
    EXPECT_EQ(lookup("A", "B", oldest, pose), TransformManager::Success) << oldest;
    EXPECT_FLOAT_EQ(pose.position.x(), static_cast<float>(oldest));
    EXPECT_EQ(lookup("A", "B", oldest - 1, pose), TransformManager::OutOfRange) << oldest;
    EXPECT_EQ(lookup("B", "A", oldest, pose), TransformManager::Success) << oldest;
    // The recorded poses carry no rotation, so the inverse edge just negates x.
    EXPECT_FLOAT_EQ(pose.position.x(), -static_cast<float>(oldest));
    EXPECT_EQ(lookup("B", "A", oldest - 1, pose), TransformManager::OutOfRange) << oldest;
  }

  TransformManager manager_;
};

TEST_F(RecordedHistory, TrimsFromTheKeyJustRecordedKeepingAtLeastTwo) {
  // Recording WINDOW + 25 trims keys more than a window before it, dropping 10 and 20 and keeping
  // 30.
  record({10, 20, 30, WINDOW + 25});
  expectOldest(30);
}

TEST_F(RecordedHistory, KeepsEntriesWithinTheWindowOfTheNewKey) {
  // Here the cut-off is 15, so only 10 goes; the lookup at 25 blends 20 and 30 into x = 25.
  record({10, 20, 30, WINDOW + 15});
  expectOldest(20);
  Pose pose;
  EXPECT_EQ(lookup("A", "B", 25, pose), TransformManager::Success);
  EXPECT_FLOAT_EQ(pose.position.x(), 25.0f);
}

TEST_F(RecordedHistory, NeverTrimsBelowTwoEntries) {
  // The cut-off 4 * WINDOW would drop both older keys, but two entries always stay, so 20 and 5 *
  // WINDOW remain.
  record({10, 20, 5 * WINDOW});
  expectOldest(20);
}

TEST_F(RecordedHistory, ALateEntryIsMeasuredFromItsOwnKey) {
  // Recording 10 after WINDOW + 100 trims from 10 rather than from the newest key, so nothing
  // goes; measuring from the newest key would have dropped 10 and 20.
  record({WINDOW + 100, 10, 20});
  expectOldest(10);
}

TEST_F(RecordedHistory, ARollingWindowHoldsTheNewestPosesUnderTheirOwnKeys) {
  // Keys two steps apart lie more than a window apart, so every new key
  // after the second drops the oldest entry: two entries stay.
  long const step = WINDOW / 2 + 1;
  // Each key k * step drops (k - 2) * step, since a gap of 2 * step is WINDOW + 2.
  record({step, 2 * step, 3 * step, 4 * step, 5 * step, 6 * step});
  expectOldest(5 * step);
  Pose pose;
  for (long const time : {5 * step, 6 * step}) {
    EXPECT_EQ(lookup("A", "B", time, pose), TransformManager::Success);
    EXPECT_FLOAT_EQ(pose.position.x(), static_cast<float>(time));
    EXPECT_EQ(pose.timestamp, time);
  }
}

TEST_F(RecordedHistory, RecordingATimeAgainOverwritesIt) {
  record({10, 20});
  manager_.setTransform("A", "B", makePose({-3.0f, 0.0f, 0.0f}, 0.0f), 20);
  Pose pose;
  EXPECT_EQ(lookup("A", "B", 20, pose), TransformManager::Success);
  EXPECT_FLOAT_EQ(pose.position.x(), -3.0f);
  EXPECT_EQ(lookup("A", "B", 15, pose), TransformManager::Success);
  // The overwritten key now holds -3, so halfway from 10 the blend gives 10 + 0.5 × (-13) = 3.5.
  EXPECT_FLOAT_EQ(pose.position.x(), 3.5f);
}

TEST_F(RecordedHistory, TheResultStampIsTheSignedMaximumOfTimeAndChosenStamps) {
  // Time 0 keeps the pose's own stamp; other times replace it.
  manager_.setTransform("A", "B", makePose({1.0f, 0.0f, 0.0f}, 0.0f, Vector3f::UnitZ(), 500), 0);
  manager_.setTransform("B", "C", makePose({1.0f, 0.0f, 0.0f}, 0.0f, Vector3f::UnitZ(), -5), 0);
  manager_.setTransform("C", "D", makePose({1.0f, 0.0f, 0.0f}, 0.0f, Vector3f::UnitZ(), 9), 300);
  Pose pose;
  // The three-argument lookup returns 0 here, which is above the edge's own stamp of -5.
  EXPECT_EQ(manager_.getTransform("B", "C", pose), TransformManager::Success);
  EXPECT_EQ(pose.timestamp, 0);
  // At time -40 the edge's stamp of -5 is the larger value.
  EXPECT_EQ(manager_.getTransform("C", "B", -40, TransformManager::MostRecent, pose),
            TransformManager::Success);
  EXPECT_EQ(pose.timestamp, -5);
  EXPECT_EQ(manager_.getTransform("C", "D", pose), TransformManager::Success);
  EXPECT_EQ(pose.timestamp, 300);
  // The maximum of 400, 500, -5 and 300 is 500; three unit shifts along x with no rotation give x
  // = 3.
  EXPECT_EQ(manager_.getTransform("A", "D", 400, TransformManager::Extrapolated, pose),
            TransformManager::Success);
  EXPECT_EQ(pose.timestamp, 500);
  EXPECT_FLOAT_EQ(pose.position.x(), 3.0f);
}

TEST_F(RecordedHistory, ALookupStopsAtTheFirstEdgeThatCannotAnswer) {
  manager_.setTransform("A", "B", makePose({1.0f, 0.0f, 0.0f}, 0.0f), 100);
  manager_.setTransform("A", "B", makePose({2.0f, 0.0f, 0.0f}, 0.0f), 200);
  manager_.setTransform("B", "C", makePose({0.0f, 1.0f, 0.0f}, 0.0f), 0);
  Pose pose;
  EXPECT_EQ(manager_.getTransform("A", "C", 150, TransformManager::Interpolated, pose),
            TransformManager::Success);
  // Halfway between x = 1 and x = 2 on the timed edge, plus the static unit shift along y.
  EXPECT_TRUE(samePlacement(pose, makePose({1.5f, 1.0f, 0.0f}, 0.0f)));
  EXPECT_EQ(pose.timestamp, 150);

  // Before the oldest key of A–B: out of range with the default pose, and no warning.
  EXPECT_EQ(manager_.getTransform("C", "A", 50, TransformManager::Extrapolated, pose),
            TransformManager::OutOfRange);
  EXPECT_TRUE(isDefault(pose));
  // Past the window the composed lookup returns the default pose, whereas getTransformFromPoseMap
  // alone leaves the newest entry in its output.
  EXPECT_EQ(manager_.getTransform("A", "C", 300 + WINDOW, TransformManager::Extrapolated, pose),
            TransformManager::OutOfRange);
  EXPECT_TRUE(isDefault(pose));
  // After the newest key under Interpolated: out of range, with the only warning of the test,
  // since the two earlier failures logged none.
  EXPECT_EQ(manager_.getTransform("C", "A", 250, TransformManager::Interpolated, pose),
            TransformManager::OutOfRange);
  EXPECT_EQ(warnings(), Texts{OUT_OF_RANGE_WARNING});
}

}  // namespace
}  // namespace ostrel
