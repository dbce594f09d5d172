/*
 * Converts between PCL clouds of PCL_PointXYZIR and PointCloud2 messages in both directions.
 * Sending wraps a cloud without copying: BorrowedPointCloud2 fills a message whose field list and
 * data buffer point at its own members and at the cloud's points. Receiving runs readLayout and
 * then checkSizes, each returning an error text, and builds a cloud only when both texts are
 * empty. A Layout carries what readLayout found into decodePoints. Its native flag lets whole rows
 * be copied with memcpy instead of being read field by field through FieldReader.
 */
#include "point_cloud2_codec.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>

#include <boost/make_shared.hpp>

#include "stamp.h"

namespace ostrel::dds {
namespace {

using modules::PCL_PointXYZIR;

// Both the memcpy path and FieldReader's choice to swap treat host memory as little-endian: a
// big-endian message is reversed byte by byte, and a little-endian one is used as it is.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the codec assumes a little-endian host");

// Bytes per point in the native layout; a message takes the memcpy path only when its point_step
// equals this.
constexpr std::uint32_t POINT_STEP = sizeof(PCL_PointXYZIR);

// The PointField borrows `name`. Every caller passes a string literal, so the pointer stays valid
// for the message's life. A count of 1 marks a single value.
sensor_msgs_msg_dds__PointField_ field(char const* name, std::size_t offset, std::uint8_t type) {
  sensor_msgs_msg_dds__PointField_ result{};
  result.name = const_cast<char*>(name);
  result.offset = static_cast<std::uint32_t>(offset);
  result.datatype = type;
  result.count = 1;
  return result;
}

/// Bytes of one element of `type`, or 0 for an unknown code.
std::size_t sizeOf(std::uint8_t type) {
  // An unknown code gives 0, which readLayout treats as an unsupported datatype.
  switch (type) {
    case INT8:
    case UINT8:
      return 1;
    case INT16:
    case UINT16:
      return 2;
    case INT32:
    case UINT32:
    case FLOAT32:
      return 4;
    case FLOAT64:
      return 8;
    default:
      return 0;
  }
}

/// Reads one number of a field from a point, in the message's byte order.
class FieldReader {
 public:
  // `offset` is the field's byte position within one point, and `bigEndian` comes from the message
  // and decides whether bytes are reversed.
  FieldReader(std::uint32_t offset, std::uint8_t type, bool bigEndian)
      : offset_(offset), type_(type), swap_(bigEndian) {}

  // Every type widens to double so one caller handles all codes. readLayout builds readers only
  // for types sizeOf knows, so the default branch meets only FLOAT64.
  double read(std::uint8_t const* point) const {
    switch (type_) {
      case INT8:
        return load<std::int8_t>(point);
      case UINT8:
        return load<std::uint8_t>(point);
      case INT16:
        return load<std::int16_t>(point);
      case UINT16:
        return load<std::uint16_t>(point);
      case INT32:
        return load<std::int32_t>(point);
      case UINT32:
        return load<std::uint32_t>(point);
      case FLOAT32:
        return load<float>(point);
      default:
        return load<double>(point);
    }
  }

 private:
  template <class T>
  T load(std::uint8_t const* point) const {
    // Copying through a byte array avoids unaligned, type-punned reads from the message buffer.
    // Reversing turns big-endian bytes into host order: the UINT16 bytes 0x01 0x02 read as 258
    // when swapped.
    std::array<std::uint8_t, sizeof(T)> bytes;
    std::memcpy(bytes.data(), point + offset_, sizeof(T));
    if (swap_) std::reverse(bytes.begin(), bytes.end());
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
  }

  // Kept per reader, so each field may sit at any offset with its own type.
  std::uint32_t offset_;
  std::uint8_t type_;
  bool swap_;
};

// Readers for the fields decodePoints uses. x, y and z are always set once readLayout returns no
// error; intensity and ring may stay empty.
struct Layout {
  std::optional<FieldReader> x, y, z, intensity, ring;
  /// The fields are exactly those this library writes.
  bool native = false;
};

// A field with no name matches nothing, so strcmp never sees a null pointer.
bool isNamed(sensor_msgs_msg_dds__PointField_ const& field, char const* name) {
  return field.name != nullptr && std::strcmp(field.name, name) == 0;
}

/// Finds the fields the decoder uses and checks every field against the
/// point step; returns an error text or an empty string.
std::string readLayout(PointCloud2Message const& message, Layout& layout) {
  auto const& fields = message.fields;
  // A non-empty list with no buffer would be read out of bounds in the loop below.
  if (fields._length > 0 && fields._buffer == nullptr) return "the field list is missing";
  // Each wanted field: its name, where its reader goes, whether it must be a floating-point
  // coordinate, and its offset and type in the native layout.
  struct Wanted {
    char const* name;
    std::optional<FieldReader>* reader;
    bool coordinate;
    std::size_t offset;
    std::uint8_t type;
  };
  std::array<Wanted, 5> wanted{
      {{"x", &layout.x, true, offsetof(PCL_PointXYZIR, x), FLOAT32},
       {"y", &layout.y, true, offsetof(PCL_PointXYZIR, y), FLOAT32},
       {"z", &layout.z, true, offsetof(PCL_PointXYZIR, z), FLOAT32},
       {"intensity", &layout.intensity, false, offsetof(PCL_PointXYZIR, intensity), FLOAT32},
       {"ring", &layout.ring, false, offsetof(PCL_PointXYZIR, ring), UINT16}}};
  // Counts wanted fields found at exactly their native offset and type; all five matching is one
  // condition for the memcpy path.
  std::size_t native = 0;
  for (std::uint32_t index = 0; index < fields._length; ++index) {
    auto const& field = fields._buffer[index];
    std::size_t const size = sizeOf(field.datatype);
    auto target = std::find_if(wanted.begin(), wanted.end(),
                               [&](Wanted const& w) { return isNamed(field, w.name); });
    // Only the first field of a given name is used. A later duplicate is still bounds-checked but
    // is otherwise ignored, because its reader is already set.
    bool const needed = target != wanted.end() && !target->reader->has_value();
    // An unknown type cannot be sized. It is an error only for a field the decoder would read; any
    // other such field is skipped without a bounds check.
    if (size == 0) {
      if (needed) {
        return std::string("field \"") + target->name + "\" has the unsupported datatype " +
               std::to_string(field.datatype);
      }
      continue;
    }
    // Computed in 64 bits so the sum cannot wrap, and a count of 0 counts as 1. For example, a
    // FLOAT32 field at offset 12 ends at 16, which fits a 16-byte point step but is refused with a
    // 14-byte one.
    std::uint64_t const end =
        std::uint64_t{field.offset} + std::uint64_t{size} * std::max<std::uint32_t>(field.count, 1);
    if (end > message.point_step) {
      return std::string("field \"") + (field.name ? field.name : "") + "\" reaches past the " +
             std::to_string(message.point_step) + "-byte point step";
    }
    if (!needed) continue;
    // Coordinates must be floating point, while intensity and ring may have any known type and are
    // converted when read.
    if (target->coordinate && field.datatype != FLOAT32 && field.datatype != FLOAT64) {
      return std::string("field \"") + target->name + "\" is not FLOAT32 or FLOAT64";
    }
    *target->reader = FieldReader(field.offset, field.datatype, message.is_bigendian);
    if (field.offset == target->offset && field.datatype == target->type) ++native;
  }
  if (!layout.x || !layout.y || !layout.z) return "the fields x, y and z are not all present";
  // The memcpy path needs all five fields native and no others, little-endian data, and exactly
  // the native point step. Any extra field, even an unused one, sends decoding down the per-field
  // path.
  layout.native = native == wanted.size() && fields._length == wanted.size() &&
                  !message.is_bigendian && message.point_step == POINT_STEP;
  return {};
}

/// Checks the sizes against each other and the data length; returns an
/// error text or an empty string.
std::string checkSizes(PointCloud2Message const& message) {
  // Computed in 64 bits because width times point_step may exceed 32 bits. A row may have padding
  // after its points, but never fewer bytes than its points need.
  std::uint64_t const minimumRow = std::uint64_t{message.width} * message.point_step;
  if (message.row_step < minimumRow) {
    return "row_step " + std::to_string(message.row_step) + " is below width x point_step " +
           std::to_string(minimumRow);
  }
  std::size_t expected = 0;
  std::size_t points = 0;
  // Both products are used for allocation and indexing, so overflow in either refuses the message.
  // `points` serves only this check.
  if (__builtin_mul_overflow(std::size_t{message.row_step}, std::size_t{message.height},
                             &expected) ||
      __builtin_mul_overflow(std::size_t{message.width}, std::size_t{message.height}, &points)) {
    return "the cloud's sizes overflow";
  }
  // Exact equality ensures every row decodePoints reads lies inside `data`.
  if (message.data._length != expected) {
    return "data holds " + std::to_string(message.data._length) + " bytes, not row_step x height " +
           std::to_string(expected);
  }
  // An empty cloud may come with a null buffer; any other size needs one.
  if (expected > 0 && message.data._buffer == nullptr) return "the data is missing";
  return {};
}

// Negative values, NaN, and anything at or above NO_RING all become NO_RING, so the cast only sees
// values that fit. For example, 3.7 becomes ring 3.
std::uint16_t toRing(double value) {
  if (!(value >= 0.0 && value < PCL_PointXYZIR::NO_RING)) return PCL_PointXYZIR::NO_RING;
  return static_cast<std::uint16_t>(value);
}

// Fills the cloud's pre-sized point array in order, moving `out` forward one point at a time
// across all rows.
void decodePoints(PointCloud2Message const& message, Layout const& layout,
                  pcl::PointCloud<PCL_PointXYZIR>& cloud) {
  // Rows of no points may come with no data at all.
  if (cloud.points.empty()) return;
  std::uint8_t const* const data = message.data._buffer;
  PCL_PointXYZIR* out = cloud.points.data();
  for (std::uint32_t row = 0; row < message.height; ++row) {
    // Each row starts at a multiple of row_step, so any padding at the end of a row is skipped.
    std::uint8_t const* point = data + std::size_t{row} * message.row_step;
    if (layout.native) {
      std::memcpy(static_cast<void*>(out), point, std::size_t{message.width} * POINT_STEP);
      // The fourth element of `data` is set to 1.0 for every copied point, replacing the bytes
      // that came from the message.
      for (std::uint32_t column = 0; column < message.width; ++column) out[column].data[3] = 1.0f;
      out += message.width;
      continue;
    }
    for (std::uint32_t column = 0; column < message.width; ++column, ++out) {
      *out = PCL_PointXYZIR(
          static_cast<float>(layout.x->read(point)), static_cast<float>(layout.y->read(point)),
          static_cast<float>(layout.z->read(point)),
          layout.intensity ? static_cast<float>(layout.intensity->read(point)) : 0.0f,
          layout.ring ? toRing(layout.ring->read(point)) : PCL_PointXYZIR::NO_RING);
      // Steps by the message's point_step, not POINT_STEP, since the sender's points may be larger
      // than the native ones.
      point += message.point_step;
    }
  }
}

}  // namespace

// The fields describe the native layout exactly, so a message built here decodes on the memcpy
// path.
BorrowedPointCloud2::BorrowedPointCloud2(pcl::PointCloud<PCL_PointXYZIR> const& cloud)
    : frame_id_(cloud.header.frame_id),
      fields_{field("x", offsetof(PCL_PointXYZIR, x), FLOAT32),
              field("y", offsetof(PCL_PointXYZIR, y), FLOAT32),
              field("z", offsetof(PCL_PointXYZIR, z), FLOAT32),
              field("intensity", offsetof(PCL_PointXYZIR, intensity), FLOAT32),
              field("ring", offsetof(PCL_PointXYZIR, ring), UINT16)} {
  // An organised cloud keeps its grid. Otherwise all points go out as one row: width 10 and height
  // 5 with 40 points sends height 1 and width 40.
  bool const organised = std::size_t{cloud.width} * cloud.height == cloud.points.size();
  // PCL stamps are in microseconds and are multiplied by 1000 to get nanoseconds for the ROS time.
  message_.header.stamp = toRosTime(static_cast<std::int64_t>(cloud.header.stamp) * 1000);
  // Points at the copy held in frame_id_, so the message does not depend on the cloud's header
  // string.
  message_.header.frame_id = frame_id_.data();
  message_.height = organised ? cloud.height : 1;
  message_.width = organised ? cloud.width : static_cast<std::uint32_t>(cloud.points.size());
  message_.fields._length = message_.fields._maximum = static_cast<std::uint32_t>(fields_.size());
  message_.fields._buffer = fields_.data();
  message_.fields._release = false;
  message_.is_bigendian = false;
  message_.point_step = POINT_STEP;
  message_.row_step = message_.width * POINT_STEP;
  message_.data._length = message_.data._maximum = message_.row_step * message_.height;
  // The writer only reads the points; the C type has no const member.
  message_.data._buffer =
      const_cast<std::uint8_t*>(reinterpret_cast<std::uint8_t const*>(cloud.points.data()));
  // As with the field list, _release false keeps the message from freeing memory it does not own.
  message_.data._release = false;
  message_.is_dense = cloud.is_dense;
}

// On any error text the function returns with `cloud` left unset; the size checks run only after
// the layout is accepted.
DecodedCloud decodePointCloud2(PointCloud2Message const& message) {
  DecodedCloud result;
  Layout layout;
  result.error = readLayout(message, layout);
  if (result.error.empty()) result.error = checkSizes(message);
  if (!result.error.empty()) return result;

  auto cloud = boost::make_shared<pcl::PointCloud<PCL_PointXYZIR>>();
  // Pre-sized so decodePoints can write through a raw pointer; checkSizes has already shown that
  // width times height does not overflow.
  cloud->points.resize(std::size_t{message.width} * message.height);
  cloud->width = message.width;
  cloud->height = message.height;
  cloud->is_dense = message.is_dense;
  std::int64_t const stampNs = fromRosTime(message.header.stamp);
  // Truncating division gives microseconds, and stamps at or before 1970 become 0. For example,
  // 1.5 s plus 2500 ns gives 1500002.
  cloud->header.stamp = stampNs > 0 ? static_cast<std::uint64_t>(stampNs / 1000) : 0;
  cloud->header.frame_id = message.header.frame_id ? message.header.frame_id : "";
  decodePoints(message, layout, *cloud);
  result.cloud = std::move(cloud);
  return result;
}

}  // namespace ostrel::dds
