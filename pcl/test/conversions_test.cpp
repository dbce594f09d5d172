/*
 * Checks that the direct conversions equal what the converters emit, over a table of
 * organisations, and that both throw the same exceptions. It also checks that a given stamp
 * overrides the PCL header, and that toStdShared shares ownership with its boost pointer.
 */
#include <ostrel/pcl/conversions.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/make_shared.hpp>

#include <ostrel/pcl/otl_to_pcl_converter.h>
#include <ostrel/pcl/pcl_to_otl_converter.h>

#include "cloud_builders.h"

namespace {

using namespace ostrel;
using modules::PCL_PointHVDIR;
using modules::PCL_PointXYZIR;

// Organisations of the comparison table: empty, organised, unorganised, and
// more rows than a 16-bit ring can tell apart.
struct Organisation {
  std::size_t height;
  std::size_t width;
};

// This gives test names such as "2x3" or "65537x1".
std::string organisationName(::testing::TestParamInfo<Organisation> const& info) {
  return std::to_string(info.param.height) + "x" + std::to_string(info.param.width);
}

// Every header field buildCloud sets is compared, so the direct and emitted builds cannot differ
// there.
template <class Ptr>
void expectSameHeader(Ptr const& direct, Ptr const& emitted) {
  EXPECT_EQ(direct->header.seq, emitted->header.seq);
  EXPECT_EQ(direct->header.stamp, emitted->header.stamp);
  EXPECT_EQ(direct->header.frame_id, emitted->header.frame_id);
  EXPECT_EQ(direct->width, emitted->width);
  EXPECT_EQ(direct->height, emitted->height);
  EXPECT_EQ(direct->is_dense, emitted->is_dense);
  EXPECT_EQ(direct->sensor_origin_, emitted->sensor_origin_);
  EXPECT_EQ(direct->sensor_orientation_.coeffs(), emitted->sensor_orientation_.coeffs());
}

class ToPclTableTest : public ::testing::TestWithParam<Organisation> {
 protected:
  otl::CloudHeader header() const {
    // The sequence (1 << 32) + 5 becomes seq 5 after the 32-bit cast, and the stamp 1234567999 /
    // 1000 becomes 1234567 because integer division drops the 999.
    return test::header(GetParam().height, GetParam().width, "front", (std::uint64_t{1} << 32) + 5,
                        1'234'567'999);
  }
  std::size_t count() const { return GetParam().height * GetParam().width; }
};

TEST_P(ToPclTableTest, XYZIEqualsWhatTheConverterEmits) {
  otl::XYZICloud const cloud = test::xyziCloud(header(), count());
  modules::XYZI_PCL_Converter converter;
  modules::XYZIRCloudPtr emitted;
  // Receivers run on the caller's thread, so `emitted` is set by the time slot returns.
  converter.connect([&](modules::XYZIRCloudPtr received) { emitted = received; });
  converter.slot(cloud);

  modules::XYZIRCloudPtr const direct = modules::toPcl(cloud);

  ASSERT_TRUE(direct && emitted);
  // The direct call builds its own cloud, so the two pointers must differ even though the contents
  // are equal.
  ASSERT_NE(direct, emitted);  // a cloud of its own, not the emitted one
  expectSameHeader(direct, emitted);
  EXPECT_EQ(direct->header.seq, 5u);
  EXPECT_EQ(direct->header.stamp, 1'234'567u);
  ASSERT_EQ(direct->size(), count());
  ASSERT_EQ(emitted->size(), count());
  for (std::size_t i = 0; i < count(); ++i) {
    PCL_PointXYZIR const& a = direct->points[i];
    PCL_PointXYZIR const& b = emitted->points[i];
    // x is checked against the fixture's value, so both clouds are anchored to the input and not
    // only to each other.
    ASSERT_EQ(a.x, test::cartAt(i).x) << i;
    ASSERT_EQ(a.y, b.y) << i;
    ASSERT_EQ(a.z, b.z) << i;
    ASSERT_EQ(a.data[3], 1.0f) << i;
    ASSERT_EQ(a.intensity, b.intensity) << i;
    // The ring counts rows from the last one, modulo 65536.
    auto const row = i / GetParam().width;
    // For 2 × 3, element 4 is in row 1 and gets ring 0, while element 0 gets ring 1. For 65537
    // rows, row 0 gets 65536 % 65536 = 0, the same ring as the last row.
    ASSERT_EQ(a.ring, static_cast<std::uint16_t>((GetParam().height - 1 - row) % 65536)) << i;
    ASSERT_EQ(b.ring, a.ring) << i;
  }
}

TEST_P(ToPclTableTest, PolarEqualsWhatTheConverterEmits) {
  otl::PolarCloud const cloud = test::polarCloud(header(), count());
  modules::V5I_PCL_Converter converter;
  modules::HVDIRCloudPtr emitted;
  converter.connect([&](modules::HVDIRCloudPtr received) { emitted = received; });
  converter.slot(cloud);

  modules::HVDIRCloudPtr const direct = modules::toPcl(cloud);

  ASSERT_TRUE(direct && emitted);
  expectSameHeader(direct, emitted);
  ASSERT_EQ(direct->size(), count());
  ASSERT_EQ(emitted->size(), count());
  for (std::size_t i = 0; i < count(); ++i) {
    PCL_PointHVDIR const& a = direct->points[i];
    PCL_PointHVDIR const& b = emitted->points[i];
    ASSERT_EQ(a.h, test::polarAt(i).horizontalAngle) << i;
    ASSERT_EQ(a.v, b.v) << i;
    ASSERT_EQ(a.d, b.d) << i;
    ASSERT_EQ(a.w, 1.0f) << i;
    ASSERT_EQ(a.intensity, b.intensity) << i;
    ASSERT_EQ(a.ring, b.ring) << i;
  }
}

// 0 × 0 runs no loop body, 1 × 5 is a single row with ring 0, and 65537 × 1 makes the ring wrap.
INSTANTIATE_TEST_SUITE_P(Organisations, ToPclTableTest,
                         ::testing::Values(Organisation{0, 0}, Organisation{2, 3},
                                           Organisation{1, 5}, Organisation{65537, 1}),
                         organisationName);

TEST(ToPclErrorTest, ThrowsWhatTheConverterThrows) {
  // Columns grown after construction: first both (organisation wrong), then
  // one (lengths differ).
  otl::XYZICloud cloud = test::xyziCloud(test::header(2, 2), 4);
  // Both columns now hold 5 elements, equal lengths that 2 × 2 no longer matches.
  cloud.slice<otl::CartPoint>()->push_back(test::cartAt(4));
  cloud.slice<otl::IntensityValue>()->push_back(test::intensityAt(4));
  modules::XYZI_PCL_Converter converter;
  // Without a receiver convertAndEmit would skip the build, and nothing would throw.
  converter.connect([](modules::XYZIRCloudPtr) {});
  EXPECT_THROW(modules::toPcl(cloud), otl::InvalidOrganized);
  EXPECT_THROW(converter.slot(cloud), otl::InvalidOrganized);

  // Now the columns hold 6 and 5 elements. The test expects MismatchedSlices, although 2 × 2
  // matches neither length.
  cloud.slice<otl::CartPoint>()->push_back(test::cartAt(5));
  EXPECT_THROW(modules::toPcl(cloud), otl::MismatchedSlices);
  EXPECT_THROW(converter.slot(cloud), otl::MismatchedSlices);
}

class ToSensorCloudTableTest : public ::testing::TestWithParam<Organisation> {};

TEST_P(ToSensorCloudTableTest, EqualsWhatTheConverterEmits) {
  // 2 × 4 replaces the other table's 2 × 3, so both tables cover a multi-row case of a different
  // width.
  auto const [height, width] = GetParam();
  auto cloud = boost::make_shared<pcl::PointCloud<PCL_PointXYZIR>>();
  for (std::size_t i = 0; i < height * width; ++i) {
    auto const f = static_cast<float>(i);
    // Ring 3 is given to every point and must vanish, because sensor clouds carry no ring.
    cloud->points.emplace_back(f, -f, 2.0f * f, 10.0f + f, std::uint16_t{3});
  }
  cloud->height = static_cast<std::uint32_t>(height);
  cloud->width = static_cast<std::uint32_t>(width);
  cloud->header.frame_id = "rear";
  // The largest 32-bit sequence must survive the widening to 64 bits unchanged.
  cloud->header.seq = 4294967295u;
  cloud->header.stamp = 1'234'567;

  modules::PCL_to_XYZI_Converter converter;
  std::optional<otl::XYZICloud> emitted;
  converter.connect([&](otl::XYZICloud received) { emitted = received; });
  // This is the one-argument slot, so the stamp comes from the header set just above.
  converter.slot(cloud);
  otl::XYZICloud const direct = modules::toSensorCloud(*cloud);

  ASSERT_TRUE(emitted);
  EXPECT_EQ(direct.height(), height);
  EXPECT_EQ(direct.width(), width);
  EXPECT_EQ(direct.header().get<otl::SensorID>(), "rear");
  EXPECT_EQ(direct.header().get<otl::Sequence>(), 4294967295u);
  // The 1234567 of the PCL header times 1000.
  EXPECT_EQ(direct.header().get<otl::TimeStamp>(), 1'234'567'000u);
  EXPECT_EQ(emitted->height(), height);
  EXPECT_EQ(emitted->width(), width);
  EXPECT_EQ(emitted->header().get<otl::SensorID>(), "rear");
  EXPECT_EQ(emitted->header().get<otl::Sequence>(), 4294967295u);
  EXPECT_EQ(emitted->header().get<otl::TimeStamp>(), 1'234'567'000u);
  ASSERT_EQ(direct.size(), height * width);
  ASSERT_EQ(emitted->size(), height * width);
  auto const& cart = direct.slice<otl::CartPoint>().data();
  auto const& intensity = direct.slice<otl::IntensityValue>().data();
  for (std::size_t i = 0; i < direct.size(); ++i) {
    auto const f = static_cast<float>(i);
    ASSERT_EQ(cart[i].x, f) << i;
    ASSERT_EQ(cart[i].y, -f) << i;
    ASSERT_EQ(cart[i].z, 2.0f * f) << i;
    ASSERT_EQ(intensity[i].value, 10.0f + f) << i;
    ASSERT_EQ(emitted->slice<otl::CartPoint>().data()[i].x, f) << i;
    ASSERT_EQ(emitted->slice<otl::IntensityValue>().data()[i].value, 10.0f + f) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Organisations, ToSensorCloudTableTest,
                         ::testing::Values(Organisation{0, 0}, Organisation{2, 4},
                                           Organisation{1, 5}, Organisation{65537, 1}),
                         organisationName);

TEST(ToSensorCloudErrorTest, MismatchedOrganisationThrowsLikeTheConverter) {
  auto cloud = boost::make_shared<pcl::PointCloud<PCL_PointXYZIR>>();
  // 7 points against 4 × 2 = 8 must throw before any copying.
  cloud->points.resize(7);
  cloud->width = 4;
  cloud->height = 2;
  modules::PCL_to_XYZI_Converter converter;
  converter.connect([](otl::XYZICloud) {});
  EXPECT_THROW(modules::toSensorCloud(*cloud), otl::InvalidOrganized);
  EXPECT_THROW(converter.slot(cloud), otl::InvalidOrganized);
}

TEST(ToSensorCloudTest, GivenStampReplacesThePclHeader) {
  pcl::PointCloud<PCL_PointXYZIR> cloud;
  cloud.points.emplace_back(1.0f, 2.0f, 3.0f, 4.0f);
  cloud.width = 1;
  cloud.height = 1;
  cloud.header.frame_id = "ignored";
  otl::XYZICloud const converted =
      modules::toSensorCloud(otl::CloudStamp("given", std::uint64_t{1} << 40, 99), cloud);
  EXPECT_EQ(converted.header().get<otl::SensorID>(), "given");
  EXPECT_EQ(converted.header().get<otl::Sequence>(), std::uint64_t{1} << 40);
  // The given stamp is used as is, not multiplied by 1000.
  EXPECT_EQ(converted.header().get<otl::TimeStamp>(), 99u);
}

// Counts its own destruction, to see when the shared object really goes.
struct Tracked {
  explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
  // Counts through the pointer, so the test sees the destruction after the object is gone.
  ~Tracked() { ++*destroyed_; }
  int* destroyed_;
};

TEST(ToStdSharedTest, SharesOwnershipWithoutCopying) {
  int destroyed = 0;
  auto boostPointer = boost::make_shared<Tracked>(&destroyed);
  Tracked* const object = boostPointer.get();

  std::shared_ptr<Tracked> stdPointer = modules::toStdShared(boostPointer);
  EXPECT_EQ(stdPointer.get(), object);

  // With the boost pointer gone, the object must live on through the std pointer.
  boostPointer.reset();  // the std pointer alone keeps the object
  EXPECT_EQ(destroyed, 0);
  std::shared_ptr<Tracked> const copy = stdPointer;
  stdPointer.reset();
  EXPECT_EQ(destroyed, 0);
  // The copy still reaches the same object, with the pointer it was built with.
  EXPECT_EQ(copy->destroyed_, &destroyed);
}

TEST(ToStdSharedTest, ObjectGoesWithTheLastPointerOfEitherKind) {
  int destroyed = 0;
  auto boostPointer = boost::make_shared<Tracked>(&destroyed);
  std::shared_ptr<Tracked> stdPointer = modules::toStdShared(boostPointer);
  stdPointer.reset();
  // The std pointer was the only extra owner, so the object must wait for the boost one.
  EXPECT_EQ(destroyed, 0);  // the boost pointer still holds it
  boostPointer.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(ToStdSharedTest, EmptyGivesEmpty) {
  // An empty boost pointer must give an empty std pointer, not one owning null.
  EXPECT_EQ(modules::toStdShared(boost::shared_ptr<int>()), nullptr);
}

}  // namespace
