#pragma once

#include <string>

#include <ostrel/dds/export.h>

namespace ostrel::dds {

/// ROS 2's transform topic.
inline constexpr char const* TF_TOPIC = "/tf";
/// ROS 2's topic of transforms that never change.
inline constexpr char const* TF_STATIC_TOPIC = "/tf_static";

/// The DDS topic that carries the ROS topic `rosTopic`: "/points" (or
/// "points") becomes "rt/points".
/// @throws std::invalid_argument for an empty name or one that is only "/".
OSTREL_DDS_EXPORT std::string ddsTopicName(std::string const& rosTopic);

}  // namespace ostrel::dds
