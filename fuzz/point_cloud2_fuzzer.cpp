// Fuzzes the PointCloud2 decoder with messages whose sizes, fields and data
// all come from the input. The data is copied into a buffer of exactly its
// length, so the address sanitizer catches any read beyond it.
//
// Input: height, width, point_step, row_step (4 bytes each, little-endian),
// a flags byte (bit 0 big-endian, bit 1 dense), a field count byte (at most
// 8), then per field a name byte (x, y, z, intensity, ring, other), offset
// (4 bytes), datatype and count (1 byte each); the rest is the data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "point_cloud2_codec.h"

namespace {

class Reader {
 public:
  Reader(std::uint8_t const* data, std::size_t size) : data_(data), size_(size) {}

  template <class T>
  T take() {
    T value{};
    std::size_t const n = std::min(sizeof(T), size_ - used_);
    std::memcpy(&value, data_ + used_, n);
    used_ += n;
    return value;
  }

  std::vector<std::uint8_t> rest() const { return {data_ + used_, data_ + size_}; }

 private:
  std::uint8_t const* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

char const* const FIELD_NAMES[] = {"x", "y", "z", "intensity", "ring", "other"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static bool const quiet = (ostrel::fuzz::quietLogging(), true);
  (void)quiet;
  Reader input(data, size);
  ostrel::dds::PointCloud2Message message{};
  message.height = input.take<std::uint32_t>();
  message.width = input.take<std::uint32_t>();
  message.point_step = input.take<std::uint32_t>();
  message.row_step = input.take<std::uint32_t>();
  auto const flags = input.take<std::uint8_t>();
  message.is_bigendian = (flags & 1) != 0;
  message.is_dense = (flags & 2) != 0;
  auto const fieldCount = static_cast<std::size_t>(input.take<std::uint8_t>() % 9);
  std::vector<sensor_msgs_msg_dds__PointField_> fields(fieldCount);
  for (auto& field : fields) {
    field.name = const_cast<char*>(FIELD_NAMES[input.take<std::uint8_t>() % 6]);
    field.offset = input.take<std::uint32_t>();
    field.datatype = input.take<std::uint8_t>();
    field.count = input.take<std::uint8_t>();
  }
  std::vector<std::uint8_t> bytes = input.rest();
  std::string frame = "fuzz";
  message.header.frame_id = frame.data();
  message.fields._buffer = fields.data();
  message.fields._length = static_cast<std::uint32_t>(fields.size());
  message.data._buffer = bytes.data();
  message.data._length = static_cast<std::uint32_t>(bytes.size());

  ostrel::dds::DecodedCloud const decoded = ostrel::dds::decodePointCloud2(message);
  ostrel::fuzz::check(!decoded.cloud != decoded.error.empty(),
                      "exactly one of cloud and error is set");
  if (decoded.cloud) {
    ostrel::fuzz::check(decoded.cloud->points.size() == std::size_t{message.width} * message.height,
                        "the cloud holds width x height points");
    ostrel::fuzz::check(std::size_t{message.row_step} * message.height == bytes.size(),
                        "an accepted message's data is row_step x height bytes");
  }
  return 0;
}
