#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <ostrel/core/pose.h>
#include <ostrel/dds/export.h>
#include <ostrel/dds/participant.h>

namespace ostrel::dds {

/// Publishes transforms as tf2_msgs/msg/TFMessage, the way ROS 2's tf does:
/// changing ones on `/tf` (reliable, keep last 100), fixed ones on
/// `/tf_static` (reliable, transient local, keep last 1).
///
/// A transform is the placement of `child` in `parent`: `pose` maps child
/// coordinates into the parent frame (header.frame_id is the parent,
/// child_frame_id the child). Times are nanoseconds since 1970.
///
/// Since `/tf_static` keeps one message for subscribers that join later,
/// every `publishStatic` sends all static transforms given so far (the
/// newest per child frame), so a late subscriber gets every one of them.
/// Any thread may publish.
class OSTREL_DDS_EXPORT TransformPublisher {
 public:
  /// @throws std::runtime_error when Cyclone refuses a topic or writer.
  explicit TransformPublisher(Participant& participant);
  ~TransformPublisher();

  TransformPublisher(TransformPublisher const&) = delete;
  TransformPublisher& operator=(TransformPublisher const&) = delete;

  /// Publishes the placement of `child` in `parent` at `timeNs` on `/tf`.
  /// @throws std::runtime_error when the writer refuses it.
  void publish(std::string const& parent, std::string const& child, Pose const& pose,
               std::int64_t timeNs);

  /// Records the fixed placement of `child` in `parent` and publishes every
  /// recorded static transform on `/tf_static`, stamped `timeNs`.
  /// @throws std::runtime_error when the writer refuses it.
  void publishStatic(std::string const& parent, std::string const& child, Pose const& pose,
                     std::int64_t timeNs = 0);

  /// Subscribers matched on `/tf` and on `/tf_static`, the smaller count.
  std::uint32_t matchedSubscribers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::dds
