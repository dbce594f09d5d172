#pragma once

#include <cstdint>
#include <string>

#include <ostrel/core/pose.h>

#include "ros_messages.h"

namespace ostrel::dds {

/// The tf fields of one transform, owning their texts.
struct TransformRecord {
  std::string parent;
  std::string child;
  Pose pose;
  std::int64_t timeNs = 0;
};

/// A TransformStamped that borrows the texts of `record`.
geometry_msgs_msg_dds__TransformStamped_ toMessage(TransformRecord const& record);

/// The record of a received TransformStamped; the pose's timestamp is its
/// stamp in nanoseconds.
TransformRecord fromMessage(geometry_msgs_msg_dds__TransformStamped_ const& message);

}  // namespace ostrel::dds
