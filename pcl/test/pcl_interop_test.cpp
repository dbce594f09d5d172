// The kit's point types inside PCL's own I/O and filters. PCL compiles its
// algorithms for its own point types only; for any other registered type the
// template bodies are included by defining PCL_NO_PRECOMPILE first.
#define PCL_NO_PRECOMPILE
#include <pcl/common/io.h>
#include <pcl/filters/passthrough.h>
#include <pcl/filters/voxel_grid.h>
#include <pcl/io/pcd_io.h>
#include <pcl/point_types.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <ostrel/pcl/conversions.h>
#include <ostrel/pcl/otl_to_pcl_converter.h>
#include <ostrel/pcl/pcl_point_xyzn.h>

#include "cloud_builders.h"

namespace {

using namespace ostrel;
using modules::PCL_PointHVDIR;
using modules::PCL_PointXYZ;
using modules::PCL_PointXYZIR;
using modules::PCL_PointXYZN;

// Saves `cloud` as a binary PCD file in the working folder and loads it back.
template <class Point>
pcl::PointCloud<Point> saveAndLoad(pcl::PointCloud<Point> const& cloud, std::string const& name) {
  std::string const path = name + ".pcd";
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing function
  // and so only work in functions returning void; each test passes its own name, so the tests
  // write separate files.
  EXPECT_EQ(pcl::io::savePCDFileBinary(path, cloud), 0);
  pcl::PointCloud<Point> loaded;
  EXPECT_EQ(pcl::io::loadPCDFile(path, loaded), 0);
  return loaded;
}

TEST(PclInteropTest, ConvertedXYZICloudSurvivesAPcdFile) {
  // A 2-row, 3-column cloud of 6 points; the expected rings below fall by one per row, ring =
  // height − 1 − row, so row 0 has ring 1 and row 1 ring 0.
  modules::XYZIRCloudPtr const converted = modules::toPcl(test::xyziCloud(test::header(2, 3), 6));

  pcl::PointCloud<PCL_PointXYZIR> const loaded = saveAndLoad(*converted, "xyzir_round_trip");

  // Width and height are checked apart from size, since a file that kept only the point count
  // would still hold 6 points.
  EXPECT_EQ(loaded.width, 3u);
  EXPECT_EQ(loaded.height, 2u);
  ASSERT_EQ(loaded.size(), 6u);
  std::uint16_t const rings[] = {1, 1, 1, 0, 0, 0};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(loaded[i].x, test::cartAt(i).x);
    EXPECT_EQ(loaded[i].y, test::cartAt(i).y);
    EXPECT_EQ(loaded[i].z, test::cartAt(i).z);
    EXPECT_EQ(loaded[i].intensity, test::intensityAt(i).value);
    EXPECT_EQ(loaded[i].ring, rings[i]);
  }
}

TEST(PclInteropTest, ConvertedPolarCloudSurvivesAPcdFile) {
  modules::HVDIRCloudPtr const converted = modules::toPcl(test::polarCloud(test::header(3, 1), 3));

  pcl::PointCloud<PCL_PointHVDIR> const loaded = saveAndLoad(*converted, "hvdir_round_trip");

  EXPECT_EQ(loaded.width, 1u);
  EXPECT_EQ(loaded.height, 3u);
  ASSERT_EQ(loaded.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded[i].h, test::polarAt(i).horizontalAngle);
    EXPECT_EQ(loaded[i].v, test::polarAt(i).verticalAngle);
    EXPECT_EQ(loaded[i].d, test::polarAt(i).range);
    EXPECT_EQ(loaded[i].w, 1.0f);
    EXPECT_EQ(loaded[i].intensity, test::intensityAt(i).value);
    // Height 3, width 1: point i is row i, so its ring is 3 − 1 − i, that is 2, 1, 0.
    EXPECT_EQ(loaded[i].ring, 2 - i);
  }
}

TEST(PclInteropTest, LabelledAndPlainPointsSurviveAPcdFile) {
  pcl::PointCloud<PCL_PointXYZN> labelled;
  // A label of 2^40 needs more than 32 bits and the second label is negative, so both the width
  // and the sign of the label field must survive the file.
  labelled.push_back(PCL_PointXYZN(1.0f, 2.0f, 3.0f, std::int64_t{1} << 40));
  labelled.push_back(PCL_PointXYZN(-1.0f, 0.5f, 8.0f, -7));
  pcl::PointCloud<PCL_PointXYZN> const loadedLabelled = saveAndLoad(labelled, "xyzn_round_trip");
  ASSERT_EQ(loadedLabelled.size(), 2u);
  EXPECT_TRUE(loadedLabelled[0] == labelled[0]);
  EXPECT_TRUE(loadedLabelled[1] == labelled[1]);

  pcl::PointCloud<PCL_PointXYZ> plain;
  plain.push_back(PCL_PointXYZ(4.0f, 5.0f, 6.0f));
  pcl::PointCloud<PCL_PointXYZ> const loadedPlain = saveAndLoad(plain, "xyz_round_trip");
  ASSERT_EQ(loadedPlain.size(), 1u);
  EXPECT_EQ(loadedPlain[0].x, 4.0f);
  EXPECT_EQ(loadedPlain[0].y, 5.0f);
  EXPECT_EQ(loadedPlain[0].z, 6.0f);
}

TEST(PclInteropTest, VoxelGridRunsOnASharedConvertedCloud) {
  // Two points in each of four 1 m voxels: (0.25, 0.25, 0.25) and
  // (0.75, 0.75, 0.75), then the same 2 m further along, and so on.
  otl::Slice<otl::CartPoint> cart;
  otl::Slice<otl::IntensityValue> intensity;
  for (int i = 0; i < 8; ++i) {
    // Integer division pairs the points: i = 6 and 7 both give base 6.25, and the odd one adds
    // 0.5, so point 7 lands at 6.75 as checked below.
    float const base = static_cast<float>(i / 2) * 2.0f + 0.25f;
    float const offset = (i % 2) * 0.5f;
    cart->push_back(otl::CartPoint{base + offset, base + offset, base + offset});
    intensity->push_back(otl::IntensityValue{static_cast<float>(i)});
  }
  otl::XYZICloud const cloud(test::header(1, 8), cart, intensity);

  modules::XYZI_PCL_Converter converter;
  std::shared_ptr<pcl::PointCloud<PCL_PointXYZIR> const> shared;
  converter.connect(
      [&](modules::XYZIRCloudPtr received) { shared = modules::toStdShared(received); });
  converter.slot(cloud);  // the converter's and the receiver's boost pointers are gone now

  ASSERT_TRUE(shared);
  ASSERT_EQ(shared->size(), 8u);
  EXPECT_EQ((*shared)[7].x, 6.75f);

  pcl::VoxelGrid<PCL_PointXYZIR> grid;
  grid.setInputCloud(shared);
  grid.setLeafSize(1.0f, 1.0f, 1.0f);
  pcl::PointCloud<PCL_PointXYZIR> filtered;
  grid.filter(filtered);
  // Each pair lies in one 1 m voxel, [0,1), [2,3), [4,5) and [6,7) on every axis, so eight points
  // reduce to four.
  EXPECT_EQ(filtered.size(), 4u);
  EXPECT_EQ(shared->size(), 8u);  // the input is read, not changed
}

TEST(PclInteropTest, FiltersAndCopiesFindFieldsByName) {
  modules::XYZIRCloudPtr const converted = modules::toPcl(test::xyziCloud(test::header(4, 2), 8));

  // Intensities are 2i + 1: the window [5, 9] keeps points 2, 3 and 4.
  pcl::PassThrough<PCL_PointXYZIR> pass;
  pass.setInputCloud(modules::toStdShared(converted));
  pass.setFilterFieldName("intensity");
  // Both limits are kept: point 4 has intensity 9 and is among the three kept, so the upper bound
  // is inclusive.
  pass.setFilterLimits(5.0f, 9.0f);
  pcl::PointCloud<PCL_PointXYZIR> kept;
  pass.filter(kept);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].x, test::cartAt(2).x);
  EXPECT_EQ(kept[0].ring, 2);  // row 1 of 4
  EXPECT_EQ(kept[2].x, test::cartAt(4).x);
  EXPECT_EQ(kept[2].ring, 1);  // row 2 of 4

  pcl::PointCloud<pcl::PointXYZI> plain;
  // copyPointCloud matches fields by name, so x, y, z and intensity are copied and ring, which
  // pcl::PointXYZI lacks, is dropped; width and height carry over too.
  pcl::copyPointCloud(*converted, plain);
  ASSERT_EQ(plain.size(), 8u);
  EXPECT_EQ(plain.height, 4u);
  EXPECT_EQ(plain[5].y, test::cartAt(5).y);
  EXPECT_EQ(plain[5].intensity, test::intensityAt(5).value);
}

}  // namespace
