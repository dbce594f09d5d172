// The way back of a transform: every lookup against the direction a pose was
// given for must read that pose's `toInversePose()`, whenever and however the
// entry was written, read, overwritten, trimmed or copied. Each manager under
// test is compared with managers fed the same stream with every pose turned
// into the direction looked up beforehand, so their lookups read given poses
// only; both sides must agree to the bit.
#include <ostrel/core/transform_manager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "transform_test_support.h"

namespace ostrel {
namespace {

using Method = TransformManager::InterpolationMethod;

constexpr long START = 1733900000000000000;  // nanoseconds
constexpr long PERIOD = 100000000;           // 10 Hz: the window keeps about 100 entries

/// One write of the stream: `pose` given for A → B, or for B → A when `backward`.
struct Write {
  bool backward;
  long time;
  Pose pose;
};

/// Lookup results compared to the bit.
::testing::AssertionResult sameBits(int statusA, Pose const& a, int statusB, Pose const& b) {
  float const left[] = {a.position.x(),    a.position.y(),    a.position.z(),   a.orientation.x(),
                        a.orientation.y(), a.orientation.z(), a.orientation.w()};
  float const right[] = {b.position.x(),    b.position.y(),    b.position.z(),   b.orientation.x(),
                         b.orientation.y(), b.orientation.z(), b.orientation.w()};
  if (statusA == statusB && std::memcmp(left, right, sizeof left) == 0 &&
      a.timestamp == b.timestamp) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "status " << statusA << " vs " << statusB << ", position " << a.position.transpose()
         << " vs " << b.position.transpose() << ", orientation "
         << a.orientation.coeffs().transpose() << " vs " << b.orientation.coeffs().transpose()
         << ", stamp " << a.timestamp << " vs " << b.timestamp;
}

/// A manager fed the stream as given, and two fed it turned into one
/// direction: all as A → B, and all as B → A.
class WayBack : public ::testing::Test {
 protected:
  void write(Write const& w) {
    given_.setTransform(w.backward ? "B" : "A", w.backward ? "A" : "B", w.pose, w.time);
    forward_.setTransform("A", "B", w.backward ? w.pose.toInversePose() : w.pose, w.time);
    backward_.setTransform("B", "A", w.backward ? w.pose : w.pose.toInversePose(), w.time);
    times_.push_back(w.time);
  }

  /// Every lookup of both directions at every written time, halfway between
  /// neighbouring times, and beyond both ends, under every method.
  void expectSameLookups() {
    std::vector<long> queries = {START - PERIOD, times_.back() + PERIOD / 2,
                                 times_.back() + 3 * PERIOD};
    for (long const time : times_) {
      queries.push_back(time);
      queries.push_back(time + PERIOD / 2);
    }
    for (Method const method : {TransformManager::MostRecent, TransformManager::Extrapolated,
                                TransformManager::Interpolated}) {
      for (long const time : queries) {
        Pose a, b;
        int const forwardStatus = given_.getTransform("A", "B", time, method, a);
        ASSERT_TRUE(sameBits(forwardStatus, a, forward_.getTransform("A", "B", time, method, b), b))
            << "A to B at " << time << ", method " << method;
        int const backwardStatus = given_.getTransform("B", "A", time, method, a);
        ASSERT_TRUE(
            sameBits(backwardStatus, a, backward_.getTransform("B", "A", time, method, b), b))
            << "B to A at " << time << ", method " << method;
      }
    }
  }

  /// A random pose; every third orientation is off unit length, where the
  /// way back is the rotation nearest to the inverted matrix.
  Pose randomPose() {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Pose pose;
    pose.position = {10.0f * unit(random_), 10.0f * unit(random_), unit(random_)};
    Eigen::Quaternionf orientation(unit(random_), unit(random_), unit(random_), unit(random_));
    orientation.normalize();
    if (++poses_ % 3 == 0) orientation.coeffs() *= 1.25f;
    pose.orientation = orientation;
    pose.timestamp = static_cast<std::int64_t>(random_() % 1000);
    return pose;
  }

  std::mt19937 random_{2024};
  int poses_ = 0;
  std::vector<long> times_;
  TransformManager given_;
  TransformManager forward_;
  TransformManager backward_;
};

TEST_F(WayBack, EveryEntryReadsAsItsInverseThroughWritesReadsAndTrimming) {
  // In time order mostly, with late entries and rewrites of an earlier time in
  // either direction; lookups in between turn some entries before they are
  // rewritten. 400 samples at 10 Hz pass the 10-second window four times.
  long newest = START;
  for (int step = 0; step < 400; ++step) {
    long time = newest + PERIOD;
    switch (random_() % 8) {
      case 0:  // a late entry between two earlier ones
        time = newest - PERIOD * static_cast<long>(1 + random_() % 5) + PERIOD / 3;
        break;
      case 1:  // an earlier time written again
        time = newest - PERIOD * static_cast<long>(random_() % 4);
        break;
      default:
        newest = time;
    }
    write({random_() % 3 == 0, time, randomPose()});
    if (step % 7 == 0) {
      Pose pose;
      given_.getTransform("B", "A", time - static_cast<long>(random_() % (20 * PERIOD)),
                          TransformManager::Extrapolated, pose);
      given_.getTransform("B", "A", pose);
    }
    if (step % 100 == 99) {
      expectSameLookups();
    }
  }
}

TEST_F(WayBack, RemovingAnotherFrameKeepsTheWayBackOfEntriesNotYetRead) {
  for (int step = 0; step < 30; ++step) {
    write({step % 4 == 0, START + step * PERIOD, randomPose()});
  }
  for (TransformManager* manager : {&given_, &forward_, &backward_}) {
    manager->setTransform("A", "X", randomPose(), 0);
  }
  Pose const leaf = randomPose();
  for (TransformManager* manager : {&given_, &forward_, &backward_}) {
    manager->setTransform("X", "Y", leaf, 0);
    ASSERT_EQ(manager->removeFrame("X"), TransformManager::Success);
  }
  expectSameLookups();
  // Histories copied by the removal keep taking entries.
  for (int step = 30; step < 40; ++step) {
    write({step % 3 == 0, START + step * PERIOD, randomPose()});
  }
  expectSameLookups();
}

}  // namespace
}  // namespace ostrel
