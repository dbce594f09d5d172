/*
 * Tests the sensor clouds: building them from a header and columns, the checks that construction
 * and validate() run, and how copies and moves treat the columns. Each helper column holds, at
 * index i, values made from i, so expected values follow from the index. The header helper fixes
 * the sensor identity, sequence and time stamp that the accessor tests read back. Construction
 * checks the column lengths before height × width. The parameterised cases walk the organisation
 * rule through empty, mismatched and overflowing dimensions. Copies and lvalue column sets share
 * storage, while moves hand it over and leave empty columns that can still be used.
 */
#include <ostrel/otl/cloud.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace {

using namespace ostrel::otl;

constexpr std::size_t SIZE_MAX_VALUE = std::numeric_limits<std::size_t>::max();

// Element i is (i, i + 0.5, -i), so index 5 has x 5 and index 1 has y 1.5, as later tests expect.
Slice<CartPoint> cartColumn(std::size_t count) {
  Slice<CartPoint> column;
  for (std::size_t i = 0; i < count; ++i) {
    auto const f = static_cast<float>(i);
    column->push_back(CartPoint{f, f + 0.5f, -f});
  }
  return column;
}

Slice<IntensityValue> intensityColumn(std::size_t count) {
  Slice<IntensityValue> column;
  for (std::size_t i = 0; i < count; ++i) column->push_back(IntensityValue{static_cast<float>(i)});
  return column;
}

CloudHeader makeHeader(std::size_t height, std::size_t width) {
  // Sensor "lidar", sequence 42 and time stamp 1000 are what the accessor and move tests read
  // back.
  return CloudHeader(Dim<2, false>{height, width}, "lidar", 42, 1000);
}

TEST(CloudElementsTest, DefaultsAreZeroAndComponentsFollowInOrder) {
  CartPoint cart;
  EXPECT_EQ(cart.x, 0.0f);
  EXPECT_EQ(cart.y, 0.0f);
  EXPECT_EQ(cart.z, 0.0f);
  PolarPoint polar;
  EXPECT_EQ(polar.range, 0.0f);
  EXPECT_EQ(IntensityValue{}.value, 0.0f);

  static_assert(std::is_trivially_copyable_v<CartPoint>);
  static_assert(std::is_trivially_copyable_v<PolarPoint>);
  static_assert(std::is_trivially_copyable_v<IntensityValue>);
  // These asserts pin the field order and rule out padding, so each point is three packed floats
  // in declaration order.
  static_assert(sizeof(CartPoint) == 3 * sizeof(float));
  static_assert(sizeof(PolarPoint) == 3 * sizeof(float));
  static_assert(offsetof(CartPoint, z) == 2 * sizeof(float));
  static_assert(offsetof(PolarPoint, horizontalAngle) == sizeof(float));
  static_assert(offsetof(PolarPoint, verticalAngle) == 2 * sizeof(float));
  // Frames tell types apart.
  struct OtherFrame {};
  // The frame is a template argument, so Cart points in different frames are distinct types and
  // cannot be mixed by accident.
  static_assert(!std::is_same_v<Cart<float, Default>, Cart<float, OtherFrame>>);
}

struct Organisation {
  std::size_t height;
  std::size_t width;
  std::size_t elements;
  bool valid;
};

class CloudOrganisationTest : public ::testing::TestWithParam<Organisation> {};

TEST_P(CloudOrganisationTest, ConstructionChecksHeightTimesWidth) {
  Organisation const& c = GetParam();
  auto build = [&] {
    return XYZICloud(makeHeader(c.height, c.width), cartColumn(c.elements),
                     intensityColumn(c.elements));
  };
  // Valid cases include zero height or zero width with no elements, since 0 × anything matches an
  // empty cloud; {1, 1, 0} and {6, 0, 6} fail because the product differs from the count.
  if (c.valid) {
    XYZICloud cloud = build();
    EXPECT_EQ(cloud.size(), c.elements);
    EXPECT_EQ(cloud.height(), c.height);
    EXPECT_EQ(cloud.width(), c.width);
  } else {
    try {
      build();
      FAIL() << "no InvalidOrganized";
    } catch (InvalidOrganized const& error) {
      EXPECT_STREQ(error.what(), "Cloud dimensions don't match element count");
    }
  }
}

// In the last case SIZE_MAX × SIZE_MAX wraps to exactly 1 in 64 bits, the element count given, so
// it fails only if the check detects overflow rather than comparing the wrapped product.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudOrganisationTest,
    ::testing::Values(Organisation{0, 0, 0, true}, Organisation{1, 0, 0, true},
                      Organisation{0, 7, 0, true}, Organisation{1, 1, 0, false},
                      Organisation{1, 6, 6, true}, Organisation{2, 3, 6, true},
                      Organisation{3, 2, 6, true}, Organisation{2, 2, 6, false},
                      Organisation{6, 0, 6, false},
                      // 2^63 + 1 rows of 2 wrap to 2 in 64 bits: still no match.
                      Organisation{(SIZE_MAX_VALUE / 2) + 2, 2, 2, false},
                      Organisation{SIZE_MAX_VALUE, SIZE_MAX_VALUE, 1, false}));

TEST(CloudTest, MismatchedColumnsAreReportedBeforeTheOrganisation) {
  // The organisation is wrong as well; the columns are examined first.
  try {
    // 3 × 3 = 9 matches the intensity column but not the 10-element cartesian one, so the error
    // type shows which check ran first.
    XYZICloud(makeHeader(3, 3), cartColumn(10), intensityColumn(9));
    FAIL() << "no MismatchedSlices";
  } catch (MismatchedSlices const& error) {
    EXPECT_STREQ(error.what(), "Mismatched slice sizes in SoA");
  }
}

TEST(CloudTest, AccessorsGiveColumnsAndHeader) {
  Slice<CartPoint> cart = cartColumn(6);
  Slice<IntensityValue> intensity = intensityColumn(6);
  XYZICloud cloud(makeHeader(2, 3), cart, intensity);
  // Comparing the addresses of data() shows the cloud holds the caller's column storage itself,
  // not a copy of it.
  EXPECT_EQ(&cloud.slice<CartPoint>().data(), &cart.data());
  EXPECT_EQ(&cloud.slice<IntensityValue>().data(), &intensity.data());
  EXPECT_EQ(cloud.slice<CartPoint>()->at(5).x, 5.0f);
  EXPECT_EQ(cloud.header().get<SensorID>(), "lidar");
  EXPECT_EQ(cloud.header().get<Sequence>(), 42u);
  EXPECT_EQ(cloud.header().get<TimeStamp>(), 1000u);
  EXPECT_TRUE(cloud.isOrganized());
  // The same six elements as 1 × 6 count as unorganised, while 2 × 3 counts as organised.
  EXPECT_FALSE(XYZICloud(makeHeader(1, 6), cart, intensity).isOrganized());

  // header() returns a mutable reference, so the sensor identity can be replaced in place.
  cloud.header().get<SensorID>() = "other";
  EXPECT_EQ(cloud.header().get<SensorID>(), "other");
}

TEST(CloudTest, CopiesShareColumnsAndCopyTheHeader) {
  XYZICloud cloud(makeHeader(1, 2), cartColumn(2), intensityColumn(2));
  XYZICloud copy = cloud;
  // The write through the copy shows up in the original because both share the column, but the
  // header change stays in the copy.
  copy.slice<CartPoint>()->data()[0].x = 99.0f;
  copy.header().get<SensorID>() = "copy";
  EXPECT_EQ(cloud.slice<CartPoint>()->data()[0].x, 99.0f);
  EXPECT_EQ(cloud.header().get<SensorID>(), "lidar");
}

TEST(CloudTest, MoveTakesColumnsAndLeavesEmptyOnes) {
  Slice<PolarPoint> polarColumn;
  polarColumn->push_back(PolarPoint{10.0f, 0.5f, -0.1f});
  PolarCloud cloud(makeHeader(1, 1), polarColumn, intensityColumn(1));
  auto const* polar = &cloud.slice<PolarPoint>().data();

  PolarCloud moved = std::move(cloud);
  EXPECT_EQ(&moved.slice<PolarPoint>().data(), polar);
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved.header().get<SensorID>(), "lidar");
  EXPECT_EQ(moved.header().get<Sequence>(), 42u);
  // The moved-from cloud reports zero elements instead of failing, since its columns are left
  // empty but usable.
  EXPECT_EQ(cloud.size(), 0u);  // NOLINT(bugprone-use-after-move): columns stay valid
}

TEST(CloudTest, CloudFromMovedColumnsTakesThemOver) {
  // A driver builds a cloud from its column set, then refills the set for
  // the next scan: the emitted cloud must not see the refill.
  XYZICloud::columns_type scan(cartColumn(2), intensityColumn(2));
  auto const* cart = &scan.slice<CartPoint>().data();
  XYZICloud const cloud(makeHeader(1, 2), std::move(scan));
  EXPECT_EQ(&cloud.slice<CartPoint>().data(), cart);

  // NOLINTBEGIN(bugprone-use-after-move): a moved-from column set stays valid
  EXPECT_EQ(scan.size(), 0u);
  // Both columns of the moved-from set are empty, so refilling them starts a new scan.
  EXPECT_EQ(scan.slice<CartPoint>()->size(), 0u);
  EXPECT_EQ(scan.slice<IntensityValue>()->size(), 0u);
  for (int i = 0; i < 3; ++i) {
    scan.slice<CartPoint>()->push_back(CartPoint{7.0f, 7.0f, 7.0f});
    scan.slice<IntensityValue>()->push_back(IntensityValue{7.0f});
  }
  EXPECT_EQ(scan.size(), 3u);
  // NOLINTEND(bugprone-use-after-move)

  EXPECT_EQ(cloud.size(), 2u);
  // The emitted cloud still holds two elements, and index 1 still has y 1.5 from cartColumn, so
  // the refill of three points did not reach it.
  EXPECT_NO_THROW(cloud.validate());
  EXPECT_EQ(cloud.slice<CartPoint>()->at(1).y, 1.5f);

  // A column set passed as an lvalue is shared, as copies of a cloud are.
  XYZICloud::columns_type kept(cartColumn(1), intensityColumn(1));
  XYZICloud const sharing(makeHeader(1, 1), kept);
  EXPECT_EQ(&sharing.slice<IntensityValue>().data(), &kept.slice<IntensityValue>().data());
}

// validate() rechecks the columns when it is called, so growing a column through a shared handle
// after construction is caught.
TEST(CloudTest, ValidateNoticesColumnsGrownAfterConstruction) {
  Slice<PolarPoint> polar;
  polar->push_back(PolarPoint{});
  CombinedCloud cloud(makeHeader(1, 1), cartColumn(1), polar, intensityColumn(1));
  EXPECT_NO_THROW(cloud.validate());
  cloud.slice<CartPoint>()->push_back(CartPoint{});
  // The cartesian column now has 2 elements and the others have 1, so the lengths disagree.
  EXPECT_THROW(cloud.validate(), MismatchedSlices);
  cloud.slice<PolarPoint>()->push_back(PolarPoint{});
  cloud.slice<IntensityValue>()->push_back(IntensityValue{});
  // All three columns now hold 2 elements, which no longer match the 1 × 1 header.
  EXPECT_THROW(cloud.validate(), InvalidOrganized);
}

}  // namespace
