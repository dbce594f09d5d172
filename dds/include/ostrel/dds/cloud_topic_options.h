#pragma once

#include <cstdint>

namespace ostrel::dds {

/// Quality of service of a cloud topic. The defaults are ROS 2's sensor-data
/// profile (best effort, keep last 5, volatile): a slow or restarted reader
/// loses clouds rather than slowing the writer down. A reliable writer matches
/// readers of either kind; a reliable reader matches only reliable writers.
struct CloudTopicOptions {
  bool reliable = false;
  /// Clouds kept per writer or reader (keep-last depth), at least 1.
  std::int32_t depth = 5;
};

}  // namespace ostrel::dds
