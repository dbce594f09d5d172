#pragma once

#include <cstdint>

#include "ros_messages.h"

namespace ostrel::dds {

constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;

/// A ROS time from nanoseconds since 1970 (seconds rounded down, so the
/// nanoseconds are never negative).
inline builtin_interfaces_msg_dds__Time_ toRosTime(std::int64_t nanoseconds) {
  std::int64_t seconds = nanoseconds / NANOSECONDS_PER_SECOND;
  std::int64_t rest = nanoseconds % NANOSECONDS_PER_SECOND;
  if (rest < 0) {
    rest += NANOSECONDS_PER_SECOND;
    --seconds;
  }
  builtin_interfaces_msg_dds__Time_ time;
  time.sec = static_cast<std::int32_t>(seconds);
  time.nanosec = static_cast<std::uint32_t>(rest);
  return time;
}

/// Nanoseconds since 1970 of a ROS time.
inline std::int64_t fromRosTime(builtin_interfaces_msg_dds__Time_ const& time) {
  return std::int64_t{time.sec} * NANOSECONDS_PER_SECOND + time.nanosec;
}

}  // namespace ostrel::dds
