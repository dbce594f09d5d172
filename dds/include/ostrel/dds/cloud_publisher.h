#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <ostrel/dds/cloud_topic_options.h>
#include <ostrel/dds/export.h>
#include <ostrel/dds/participant.h>
#include <ostrel/logging/logged_component.h>
#include <ostrel/otl/cloud.h>
#include <ostrel/pcl/otl_to_pcl_converter.h>

namespace ostrel::dds {

/// Publishes PCL clouds of PCL_PointXYZIR on a ROS topic as
/// sensor_msgs/msg/PointCloud2: fields x, y, z, intensity (FLOAT32) and ring
/// (UINT16) at their places in the point type, `point_step` the size of a
/// point, little-endian, so the points go onto the wire in one copy. The
/// header stamp is the PCL stamp (microseconds), the frame id the cloud's.
/// Messages go to the logger "CloudPublisher". Any thread may publish.
class OSTREL_DDS_EXPORT CloudPublisher : public LoggedComponent {
 public:
  /// A writer of `rosTopic` ("/points" is the DDS topic "rt/points").
  /// @throws std::invalid_argument for an empty topic name.
  /// @throws std::runtime_error when Cyclone refuses the topic or writer.
  CloudPublisher(Participant& participant, std::string const& rosTopic,
                 CloudTopicOptions const& options = {});
  ~CloudPublisher() override;

  CloudPublisher(CloudPublisher const&) = delete;
  CloudPublisher& operator=(CloudPublisher const&) = delete;

  /// Publishes `cloud`. A null cloud is ignored. A cloud whose width × height
  /// differs from its point count goes out unorganised (height 1).
  /// @return false, after an error record, when the writer refused it.
  bool publish(pcl::PointCloud<modules::PCL_PointXYZIR> const& cloud);
  /// @copydoc publish(pcl::PointCloud<modules::PCL_PointXYZIR> const&)
  bool publish(modules::XYZIRCloudPtr const& cloud);

  /// Publishes a sensor cloud, converted by `modules::toPcl` (rings counted
  /// from the last row, stamp in whole microseconds, sensor as frame id).
  /// @throws otl::MismatchedSlices when the columns differ in length.
  /// @throws otl::InvalidOrganized when height × width differs from the element count.
  /// @return false, after an error record, when the writer refused it.
  bool publish(otl::XYZICloud const& cloud);

  /// `publish(cloud)`: connects straight to a converter's output.
  void slot(modules::XYZIRCloudPtr const& cloud) { publish(cloud); }

  /// Subscribers currently matched with this publisher.
  std::uint32_t matchedSubscribers() const;

  /// Waits until at least `count` subscribers are matched or `timeout`
  /// passed; true in the first case.
  bool waitForSubscribers(std::uint32_t count, std::chrono::milliseconds timeout) const;

  /// Clouds handed to the writer so far.
  std::uint64_t publishedCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::dds
