/*
 * Checks the PointCloud2 encoder and decoder, both on their own and against hand-written messages.
 * `BorrowedPointCloud2` wraps a PCL cloud as a wire message without copying its points, and
 * `decodePointCloud2` turns a message back into a cloud or an error. HandMessage and `put` build
 * messages byte by byte in layouts the encoder never produces: reordered, padded, double
 * precision, big-endian or with extra fields. Each layout must decode to the same points. Further
 * cases cover a cloud whose shape disagrees with its point count, and clouds with no points.
 */
#include "point_cloud2_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dds_test_support.h"

namespace ostrel::dds {
namespace {

using modules::PCL_PointXYZIR;

/// A hand-made PointCloud2: fields and bytes written here, independently of
/// the encoder.
struct HandMessage {
  struct Field {
    std::string name;
    std::uint32_t offset;
    std::uint8_t type;
  };

  // `wireFields` holds pointers to the name strings in `fields`, and `message` points into
  // `wireFields`, `data` and `frame`. Nothing may change these after `build` while the message is
  // in use.
  std::vector<Field> fields;
  std::vector<std::uint8_t> data;
  std::vector<sensor_msgs_msg_dds__PointField_> wireFields;
  std::string frame = "left";
  PointCloud2Message message{};

  // Rebuilds the wire field array on each call and returns a reference into this object, valid
  // only as long as the HandMessage lives. Each field has count 1.
  PointCloud2Message const& build(std::uint32_t height, std::uint32_t width, std::uint32_t step,
                                  std::uint32_t rowStep, bool bigEndian) {
    wireFields.clear();
    for (auto& field : fields) {
      sensor_msgs_msg_dds__PointField_ wire{};
      wire.name = field.name.data();
      wire.offset = field.offset;
      wire.datatype = field.type;
      wire.count = 1;
      wireFields.push_back(wire);
    }
    // 12 s plus 345'678'999 ns decodes to 12'345'678 µs, with the last 999 ns dropped.
    message.header.stamp.sec = 12;
    message.header.stamp.nanosec = 345'678'999;
    message.header.frame_id = frame.data();
    message.height = height;
    message.width = width;
    message.fields._buffer = wireFields.data();
    message.fields._length = static_cast<std::uint32_t>(wireFields.size());
    message.is_bigendian = bigEndian;
    message.point_step = step;
    message.row_step = rowStep;
    message.data._buffer = data.data();
    message.data._length = static_cast<std::uint32_t>(data.size());
    return message;
  }
};

template <class T>
void put(std::vector<std::uint8_t>& data, std::size_t at, T value, bool bigEndian) {
  // Copies through a byte buffer so any offset works regardless of alignment. Reversing the native
  // bytes gives big-endian order on a little-endian host. The caller must size `data` to cover `at
  // + sizeof(T)`.
  std::uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if (bigEndian) std::reverse(bytes, bytes + sizeof(T));
  std::memcpy(data.data() + at, bytes, sizeof(T));
}

TEST(PointCloud2Codec, RoundTripKeepsEveryPointRingAndHeaderField) {
  auto const cloud = test::numberedCloud(3, 5, 1'700'000'000'123'456, "east");
  BorrowedPointCloud2 const wire(*cloud);
  // The point step equals the PCL point struct's size, because the message points at the cloud's
  // own memory.
  EXPECT_EQ(wire.message().point_step, sizeof(PCL_PointXYZIR));
  EXPECT_EQ(wire.message().row_step, 5 * sizeof(PCL_PointXYZIR));
  // 1'700'000'000'123'456 µs splits into 1'700'000'000 s and 123'456 × 1000 = 123'456'000 ns.
  EXPECT_EQ(wire.message().header.stamp.sec, 1'700'000'000);
  EXPECT_EQ(wire.message().header.stamp.nanosec, 123'456'000u);
  // One copy: the message points into the cloud.
  EXPECT_EQ(static_cast<void const*>(wire.message().data._buffer),
            static_cast<void const*>(cloud->points.data()));

  DecodedCloud const decoded = decodePointCloud2(wire.message());
  ASSERT_TRUE(decoded.cloud) << decoded.error;
  auto const& out = *decoded.cloud;
  EXPECT_EQ(out.height, 3u);
  EXPECT_EQ(out.width, 5u);
  EXPECT_EQ(out.header.stamp, 1'700'000'000'123'456u);
  EXPECT_EQ(out.header.frame_id, "east");
  EXPECT_FALSE(out.is_dense);
  ASSERT_EQ(out.points.size(), cloud->points.size());
  for (std::size_t index = 0; index < out.points.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(out.points[index].x, cloud->points[index].x);
    EXPECT_EQ(out.points[index].y, cloud->points[index].y);
    EXPECT_EQ(out.points[index].z, cloud->points[index].z);
    // The float after x, y and z is PCL's homogeneous coordinate, which the decoder sets to 1.
    EXPECT_EQ(out.points[index].data[3], 1.0f);
    EXPECT_EQ(out.points[index].intensity, cloud->points[index].intensity);
    EXPECT_EQ(out.points[index].ring, cloud->points[index].ring);
  }
}

TEST(PointCloud2Codec, CloudWhoseShapeDisagreesWithItsPointsGoesOutUnorganised) {
  auto cloud = test::numberedCloud(2, 3);
  // 2 × 7 = 14 disagrees with the 6 points, so the encoder sends them as one row of 6.
  cloud->width = 7;
  BorrowedPointCloud2 const wire(*cloud);
  EXPECT_EQ(wire.message().height, 1u);
  EXPECT_EQ(wire.message().width, 6u);
  EXPECT_EQ(wire.message().data._length, 6 * sizeof(PCL_PointXYZIR));
}

/// Layouts other than the kit's own: each writes two points (1.5, −2, 3,
/// intensity 7, ring 4) and (−0.25, 8, 0, intensity 9, ring 1).
struct LayoutCase {
  char const* name;
  std::vector<HandMessage::Field> fields;
  std::uint32_t step;
  // Bytes added after each row, beyond width × step.
  std::uint32_t rowPadding;
  bool bigEndian;
  // Without intensity the decoded value is 0; without ring it is `NO_RING`.
  bool hasIntensity;
  bool hasRing;
};

// Lets gtest show the case name in failure messages.
void PrintTo(LayoutCase const& layout, std::ostream* out) { *out << layout.name; }

class PointCloud2Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PointCloud2Layouts, DecodeTheSamePoints) {
  LayoutCase const& layout = GetParam();
  HandMessage hand;
  hand.fields = layout.fields;
  std::uint32_t const width = 2;
  // For example, reordered_with_padding gives 2 × 40 + 6 = 86 bytes. The 0xAB fill leaves non-zero
  // bytes in padding and in unused fields, which the decoder must ignore.
  std::uint32_t const rowStep = width * layout.step + layout.rowPadding;
  hand.data.assign(rowStep, 0xAB);
  double const values[2][5] = {{1.5, -2.0, 3.0, 7.0, 4.0}, {-0.25, 8.0, 0.0, 9.0, 1.0}};
  char const* const names[] = {"x", "y", "z", "intensity", "ring"};
  for (std::uint32_t point = 0; point < width; ++point) {
    for (auto const& field : layout.fields) {
      std::size_t const at = point * layout.step + field.offset;
      // Fields not in `names`, such as "t" and "rgb", give 5 and are skipped, so their bytes stay
      // 0xAB.
      std::size_t const which = static_cast<std::size_t>(
          std::find_if(names, names + 5, [&](char const* n) { return field.name == n; }) - names);
      if (which == 5) continue;
      double const value = values[point][which];
      // The field's declared type decides how the value is written. For example, an intensity of
      // type UINT8 stores 7 and 9 as single bytes.
      switch (field.type) {
        case FLOAT32:
          put(hand.data, at, static_cast<float>(value), layout.bigEndian);
          break;
        case FLOAT64:
          put(hand.data, at, value, layout.bigEndian);
          break;
        case UINT16:
          put(hand.data, at, static_cast<std::uint16_t>(value), layout.bigEndian);
          break;
        case UINT8:
          put(hand.data, at, static_cast<std::uint8_t>(value), layout.bigEndian);
          break;
        default:
          FAIL() << "the table uses an unexpected type";
      }
    }
  }
  DecodedCloud const decoded =
      decodePointCloud2(hand.build(1, width, layout.step, rowStep, layout.bigEndian));
  ASSERT_TRUE(decoded.cloud) << decoded.error;
  EXPECT_EQ(decoded.cloud->header.stamp, 12'345'678u);
  EXPECT_EQ(decoded.cloud->header.frame_id, "left");
  ASSERT_EQ(decoded.cloud->points.size(), 2u);
  for (std::uint32_t point = 0; point < width; ++point) {
    auto const& p = decoded.cloud->points[point];
    EXPECT_EQ(p.x, static_cast<float>(values[point][0]));
    EXPECT_EQ(p.y, static_cast<float>(values[point][1]));
    EXPECT_EQ(p.z, static_cast<float>(values[point][2]));
    EXPECT_EQ(p.intensity, layout.hasIntensity ? static_cast<float>(values[point][3]) : 0.0f);
    EXPECT_EQ(p.ring, layout.hasRing ? static_cast<std::uint16_t>(values[point][4])
                                     : PCL_PointXYZIR::NO_RING);
  }
}

// The last case gives an unused field a type code the decoder does not know; decoding must still
// succeed. The final lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PointCloud2Layouts,
    ::testing::Values(
        LayoutCase{"packed_xyz_only",
                   {{"x", 0, FLOAT32}, {"y", 4, FLOAT32}, {"z", 8, FLOAT32}},
                   12,
                   0,
                   false,
                   false,
                   false},
        LayoutCase{"reordered_with_padding",
                   {{"ring", 0, UINT16},
                    {"intensity", 4, UINT8},
                    {"z", 8, FLOAT32},
                    {"y", 12, FLOAT32},
                    {"x", 16, FLOAT32},
                    {"t", 20, FLOAT64}},
                   40,
                   6,
                   false,
                   true,
                   true},
        LayoutCase{"double_big_endian",
                   {{"x", 0, FLOAT64},
                    {"y", 8, FLOAT64},
                    {"z", 16, FLOAT64},
                    {"intensity", 24, FLOAT32},
                    {"ring", 28, UINT16}},
                   32,
                   0,
                   true,
                   true,
                   true},
        LayoutCase{"unknown_type_of_unused_field",
                   {{"x", 0, FLOAT32}, {"y", 4, FLOAT32}, {"z", 8, FLOAT32}, {"rgb", 12, 42}},
                   16,
                   0,
                   false,
                   false,
                   false}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(PointCloud2Codec, CloudsWithoutPointsDecodeToEmptyClouds) {
  // Rows of no points and no data, in a generic and in the kit's own layout.
  HandMessage generic;
  // Height 0, width 0, a step of 12 and no data bytes.
  generic.fields = {{"x", 0, FLOAT32}, {"y", 4, FLOAT32}, {"z", 8, FLOAT32}};
  DecodedCloud const none = decodePointCloud2(generic.build(0, 0, 12, 0, false));
  ASSERT_TRUE(none.cloud) << none.error;
  EXPECT_TRUE(none.cloud->points.empty());

  // Three rows of zero points: 3 × 0 matches the empty point list, so the shape is kept and the
  // decoded height stays 3.
  auto const empty = test::numberedCloud(3, 0);
  BorrowedPointCloud2 const wire(*empty);
  DecodedCloud const rows = decodePointCloud2(wire.message());
  ASSERT_TRUE(rows.cloud) << rows.error;
  EXPECT_TRUE(rows.cloud->points.empty());
  EXPECT_EQ(rows.cloud->height, 3u);
}

}  // namespace
}  // namespace ostrel::dds
