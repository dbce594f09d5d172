#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <ostrel/dds/cloud_topic_options.h>
#include <ostrel/dds/export.h>
#include <ostrel/dds/participant.h>
#include <ostrel/logging/logged_component.h>
#include <ostrel/otl/connection.h>
#include <ostrel/pcl/otl_to_pcl_converter.h>

namespace ostrel::dds {

/// Receives sensor_msgs/msg/PointCloud2 on a ROS topic and emits each as a
/// PCL cloud of PCL_PointXYZIR.
///
/// Any PointCloud2 with FLOAT32 or FLOAT64 fields x, y and z is taken, in
/// any field order, point step and byte order; `intensity` and `ring` are
/// read when present (otherwise 0 and `PCL_PointXYZIR::NO_RING`). The PCL
/// header gets the stamp in whole microseconds and the frame id; the message
/// carries no sequence number, so `header.seq` counts the clouds this
/// subscriber delivered (from 0). A malformed message (data length not
/// row_step × height, a field reaching past point_step, row_step below
/// width × point_step, sizes that overflow, a needed field of an unsupported
/// type) is dropped with one error record on the logger "CloudSubscriber" and
/// counted by `droppedCount()`.
///
/// Receivers run on the subscriber's own thread, one cloud at a time in
/// arrival order, while the receiver list's lock is held: a receiver must
/// not connect to this subscriber, and must not destroy it (it may call
/// `stop`). What a receiver throws is logged and the next cloud is delivered
/// as usual.
class OSTREL_DDS_EXPORT CloudSubscriber : public LoggedComponent {
 public:
  /// A reader of `rosTopic`, whose thread starts at once.
  /// @throws std::invalid_argument for an empty topic name.
  /// @throws std::runtime_error when Cyclone refuses the topic or reader.
  CloudSubscriber(Participant& participant, std::string const& rosTopic,
                  CloudTopicOptions const& options = {});
  /// Stops the thread (`stop`).
  ~CloudSubscriber() override;

  CloudSubscriber(CloudSubscriber const&) = delete;
  CloudSubscriber& operator=(CloudSubscriber const&) = delete;

  /// Connects a receiver of the decoded clouds.
  otl::Connection connect(std::function<void(modules::XYZIRCloudPtr)> const& receiver);

  /// Ends the subscriber's thread: no receiver is called after `stop`
  /// returns. Waits for a receiver that is running at that moment; called from
  /// a receiver, the thread ends when that receiver returns.
  void stop();

  /// Clouds decoded and delivered so far.
  std::uint64_t receivedCount() const;
  /// Malformed messages dropped so far.
  std::uint64_t droppedCount() const;
  /// Publishers currently matched with this subscriber.
  std::uint32_t matchedPublishers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::dds
