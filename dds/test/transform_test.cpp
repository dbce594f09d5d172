// Transforms over DDS into a transform manager, over the loopback interface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <Eigen/Geometry>

#include <ostrel/core/transform_manager.h>
#include <ostrel/dds/transform_listener.h>
#include <ostrel/dds/transform_publisher.h>

#include "dds_test_support.h"

namespace ostrel::dds {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t T1 = 1'700'000'000'000'000'000;
constexpr std::int64_t T2 = T1 + 100'000'000;

Pose pose(Eigen::Vector3f const& position, float yawRadians = 0.0f) {
  Pose result;
  result.position = position;
  result.orientation = Eigen::Quaternionf(Eigen::AngleAxisf(yawRadians, Eigen::Vector3f::UnitZ()));
  return result;
}

/// Where the manager puts the point `p` of frame `from` in frame `to`.
Eigen::Vector3f mapped(TransformManager const& manager, char const* from, char const* to,
                       std::int64_t time, Eigen::Vector3f const& p) {
  Pose result;
  EXPECT_EQ(manager.getTransform(from, to, static_cast<long>(time), TransformManager::Interpolated,
                                 result),
            TransformManager::Success);
  return (result.toTransform() * p.homogeneous()).head<3>();
}

class Transforms : public ::testing::Test {
 protected:
  Participant participant_{test::isolatedDomain()};
};

TEST_F(Transforms, LateListenerGetsEveryStaticTransformAndLookupsMatchHandComputedPoints) {
  TransformPublisher publisher(participant_);
  // north: 1 m ahead and 2 m up on the body, turned 90° to the left.
  publisher.publishStatic("Body", "north", pose({1, 0, 2}, static_cast<float>(M_PI / 2)));
  publisher.publishStatic("Body", "east", pose({0, -1, 2}));

  // Joins after both were sent.
  TransformManager manager;
  TransformListener listener(participant_, manager);
  ASSERT_TRUE(test::eventually([&] { return listener.receivedCount() >= 2; }));
  ASSERT_TRUE(test::eventually([&] { return publisher.matchedSubscribers() == 1; }));

  // The body drives from x = 10 to x = 20 between T1 and T2.
  publisher.publish("Global", "Body", pose({10, 0, 0}), T1);
  publisher.publish("Global", "Body", pose({20, 0, 0}), T2);
  ASSERT_TRUE(test::eventually([&] { return listener.receivedCount() >= 4; }));

  // (1, 0, 0) in north is (0, 1, 0) + (1, 0, 2) on the body.
  Eigen::Vector3f const onBody = mapped(manager, "north", "Body", 0, {1, 0, 0});
  EXPECT_TRUE(onBody.isApprox(Eigen::Vector3f(1, 1, 2), 1e-6f)) << onBody.transpose();
  Eigen::Vector3f const eastOnBody = mapped(manager, "east", "Body", 0, {0, 0, 0});
  EXPECT_TRUE(eastOnBody.isApprox(Eigen::Vector3f(0, -1, 2), 1e-6f)) << eastOnBody.transpose();
  // Halfway between T1 and T2 the body is at x = 15.
  Eigen::Vector3f const inWorld = mapped(manager, "north", "Global", (T1 + T2) / 2, {1, 0, 0});
  EXPECT_TRUE(inWorld.isApprox(Eigen::Vector3f(16, 1, 2), 1e-5f)) << inWorld.transpose();
  // And back: the world point maps to the north point.
  Eigen::Vector3f const back = mapped(manager, "Global", "north", T1, {11, 1, 2});
  EXPECT_TRUE(back.isApprox(Eigen::Vector3f(1, 0, 0), 1e-5f)) << back.transpose();
}

TEST_F(Transforms, ListenerFeedsTheManagerWhileAnotherThreadLooksUp) {
  TransformManager manager;
  TransformListener listener(participant_, manager);
  TransformPublisher publisher(participant_);
  ASSERT_TRUE(test::eventually([&] { return publisher.matchedSubscribers() == 1; }));
  publisher.publishStatic("Body", "north", pose({1, 0, 0}));

  std::atomic<bool> done{false};
  std::atomic<int> answered{0};
  std::thread reader([&] {
    while (!done) {
      Pose result;
      if (manager.getTransform("north", "Global", static_cast<long>(T1),
                               TransformManager::MostRecent, result) == TransformManager::Success) {
        ++answered;
        // Every pose the body ever had lies on the x axis, 1 m behind north.
        EXPECT_FLOAT_EQ(result.position.y(), 0.0f);
      }
    }
  });
  // Bursts within /tf's history depth of 100, so none is overwritten unread.
  constexpr int STEPS = 300;
  constexpr int BURST = 50;
  bool all = true;
  for (int step = 0; step < STEPS && all; ++step) {
    publisher.publish("Global", "Body", pose({static_cast<float>(step), 0, 0}),
                      T1 + step * 1'000'000);
    if ((step + 1) % BURST == 0) {
      all = test::eventually([&] { return listener.receivedCount() == std::uint64_t(step) + 2; });
    }
  }
  done = true;
  reader.join();
  ASSERT_TRUE(all) << listener.receivedCount();
  EXPECT_GT(answered.load(), 0);
  Pose newest;
  ASSERT_EQ(manager.getTransform("north", "Global", newest), TransformManager::Success);
  EXPECT_FLOAT_EQ(newest.position.x(), STEPS - 1 + 1.0f);
}

}  // namespace
}  // namespace ostrel::dds
