/*
 * Converts one transform between TransformRecord and the TransformStamped C type. toMessage
 * borrows the record's strings, so the record must outlive the write of that message. fromMessage
 * copies everything out and turns null frame names into empty strings.
 */
#include "transform_message.h"

#include "stamp.h"

namespace ostrel::dds {

geometry_msgs_msg_dds__TransformStamped_ toMessage(TransformRecord const& record) {
  geometry_msgs_msg_dds__TransformStamped_ message{};
  message.header.stamp = toRosTime(record.timeNs);
  // The writer only reads the texts; the C type has no const member.
  message.header.frame_id = const_cast<char*>(record.parent.c_str());
  message.child_frame_id = const_cast<char*>(record.child.c_str());
  message.transform.translation.x = record.pose.position.x();
  message.transform.translation.y = record.pose.position.y();
  message.transform.translation.z = record.pose.position.z();
  message.transform.rotation.x = record.pose.orientation.x();
  message.transform.rotation.y = record.pose.orientation.y();
  message.transform.rotation.z = record.pose.orientation.z();
  message.transform.rotation.w = record.pose.orientation.w();
  return message;
}

TransformRecord fromMessage(geometry_msgs_msg_dds__TransformStamped_ const& message) {
  TransformRecord record;
  record.parent = message.header.frame_id ? message.header.frame_id : "";
  record.child = message.child_frame_id ? message.child_frame_id : "";
  record.timeNs = fromRosTime(message.header.stamp);
  auto const& t = message.transform.translation;
  auto const& r = message.transform.rotation;
  // Stored as float, so double components lose precision.
  record.pose.position = Eigen::Vector3d(t.x, t.y, t.z).cast<float>();
  // Eigen's quaternion constructor takes w first, unlike the message's x, y, z, w fields.
  record.pose.orientation = Eigen::Quaterniond(r.w, r.x, r.y, r.z).cast<float>();
  record.pose.timestamp = record.timeNs;
  return record;
}

}  // namespace ostrel::dds
