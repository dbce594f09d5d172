#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <ostrel/pcl/otl_to_pcl_converter.h>

#include "ros_messages.h"

namespace ostrel::dds {

/// The C type that idlc made for sensor_msgs/msg/PointCloud2.
using PointCloud2Message = sensor_msgs_msg_dds__PointCloud2_;

/// Datatype codes of a PointField.
enum PointFieldType : std::uint8_t {
  INT8 = 1,
  UINT8 = 2,
  INT16 = 3,
  UINT16 = 4,
  INT32 = 5,
  UINT32 = 6,
  FLOAT32 = 7,
  FLOAT64 = 8
};

/// A PointCloud2 message that borrows the points of a PCL cloud: `data`
/// points into the cloud, which must outlive the message and stay unchanged
/// while the message is written.
class BorrowedPointCloud2 {
 public:
  /// Describes `cloud` with fields x, y, z, intensity (FLOAT32) and ring
  /// (UINT16) at their places in PCL_PointXYZIR. A cloud whose width × height
  /// differs from its point count goes out unorganised (height 1).
  explicit BorrowedPointCloud2(pcl::PointCloud<modules::PCL_PointXYZIR> const& cloud);

  BorrowedPointCloud2(BorrowedPointCloud2 const&) = delete;
  BorrowedPointCloud2& operator=(BorrowedPointCloud2 const&) = delete;

  PointCloud2Message const& message() const { return message_; }

 private:
  std::string frame_id_;
  std::vector<sensor_msgs_msg_dds__PointField_> fields_;
  PointCloud2Message message_{};
};

/// The outcome of decoding: a cloud, or the reason the message was refused.
struct DecodedCloud {
  modules::XYZIRCloudPtr cloud;
  std::string error;
};

/// Decodes any PointCloud2 with FLOAT32 or FLOAT64 fields x, y, z, in any
/// field order, point step and byte order; `intensity` and `ring` are taken
/// when present (numbers of any PointField type), otherwise intensity 0 and
/// no ring. Refuses, without reading outside `data`, a message whose data
/// length is not row_step × height, whose row_step is below width ×
/// point_step, whose sizes overflow, one with a field reaching past
/// point_step or a needed field of an unsupported type. The PCL stamp is the
/// message stamp in whole microseconds (0 before 1970); the sequence number is
/// left 0, since the message carries none.
DecodedCloud decodePointCloud2(PointCloud2Message const& message);

}  // namespace ostrel::dds
