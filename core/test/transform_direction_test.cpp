// Which way a looked-up transform maps: from the first frame named into the
// second, with the points worked out by hand.
#include <ostrel/core/transform_manager.h>

#include <gtest/gtest.h>

#include <cmath>

#include <Eigen/Geometry>

namespace {

using ostrel::Pose;
using ostrel::TransformManager;

Pose placement(Eigen::Vector3f const& position, float yaw) {
  Pose pose;
  pose.position = position;
  pose.orientation = Eigen::Quaternionf(Eigen::AngleAxisf(yaw, Eigen::Vector3f::UnitZ()));
  return pose;
}

// Expects `pose` to move `point` to `expected`, within float rounding.
void expectMaps(Pose const& pose, Eigen::Vector3f const& point, Eigen::Vector3f const& expected) {
  Eigen::Vector4f const moved = pose.toTransform() * point.homogeneous();
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(moved[axis], expected[axis], 1e-4f) << "axis " << axis;
  }
}

TEST(TransformDirectionTest, GetTransformMapsFromCoordinatesIntoToCoordinates) {
  TransformManager manager;
  // The sensor sits 1 m ahead of the body origin; the body stands at
  // (10, 20, 0) in the world, turned 90° to the left.
  manager.setTransform("sensor", "body", placement({1.0f, 0.0f, 0.0f}, 0.0f), 0);
  manager.setTransform("body", "world",
                       placement({10.0f, 20.0f, 0.0f}, static_cast<float>(M_PI / 2)), 0);

  Pose sensorToWorld;
  ASSERT_EQ(manager.getTransform("sensor", "world", sensorToWorld), TransformManager::Success);
  // A return 2 m ahead of the sensor is 3 m ahead of the body, which faces +y
  // in the world: (10, 23, 0).
  expectMaps(sensorToWorld, {2.0f, 0.0f, 0.0f}, {10.0f, 23.0f, 0.0f});

  // The other way round maps world coordinates into the sensor's.
  Pose worldToSensor;
  ASSERT_EQ(manager.getTransform("world", "sensor", worldToSensor), TransformManager::Success);
  expectMaps(worldToSensor, {10.0f, 23.0f, 0.0f}, {2.0f, 0.0f, 0.0f});
}

}  // namespace
