#pragma once

// Shared by the DDS tests: every test process keeps its traffic on the
// loopback interface and in a domain of its own, and builds clouds whose
// every value can be checked after the trip.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>

#include <ostrel/pcl/otl_to_pcl_converter.h>

namespace ostrel::dds::test {

/// Cyclone's configuration for loopback-only traffic, in the source tree.
inline std::string loopbackConfiguration() {
  return std::string("file://") + OSTREL_DDS_LOOPBACK_CONFIG;
}

/// Points CYCLONEDDS_URI at the loopback configuration (for this process and
/// the programs it starts) and returns the domain id of this test run, taken
/// from the process id so that concurrent runs do not meet.
inline std::uint32_t isolatedDomain() {
  ::setenv("CYCLONEDDS_URI", loopbackConfiguration().c_str(), 1);
  return 1 + static_cast<std::uint32_t>(::getpid()) % 200;
}

/// Polls `done` every 5 ms for up to `timeout`; true when it held.
inline bool eventually(std::function<bool()> const& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

/// An organised cloud of `height` × `width` points with distinct values: the
/// point of row r, column c is (r + c/10, −c, 0.5 r), intensity 100 r + c,
/// ring `height − 1 − r`; stamp, frame and density as given.
inline modules::XYZIRCloudPtr numberedCloud(std::uint32_t height, std::uint32_t width,
                                            std::uint64_t stampUs = 1'700'000'000'123'456,
                                            std::string const& frame = "north") {
  auto cloud = boost::make_shared<pcl::PointCloud<modules::PCL_PointXYZIR>>();
  cloud->width = width;
  cloud->height = height;
  cloud->is_dense = false;
  cloud->header.stamp = stampUs;
  cloud->header.frame_id = frame;
  for (std::uint32_t row = 0; row < height; ++row) {
    for (std::uint32_t column = 0; column < width; ++column) {
      cloud->points.emplace_back(static_cast<float>(row) + static_cast<float>(column) / 10.0f,
                                 -static_cast<float>(column), 0.5f * static_cast<float>(row),
                                 static_cast<float>(100 * row + column),
                                 static_cast<std::uint16_t>(height - 1 - row));
    }
  }
  return cloud;
}

}  // namespace ostrel::dds::test
