/*
 * Checks that ringColorTable spreads hues evenly around the colour wheel, and that RingColorStage
 * emits one ColoredCloud per input. That cloud shares the input's points and holds a parallel
 * colour cloud indexed like those points. A ring with no table entry is coloured black.
 */
#include "ring_color_stage.h"

#include <vector>

#include <gtest/gtest.h>

namespace cloud_pipeline {
namespace {

using ostrel::modules::PCL_PointXYZIR;
using ostrel::modules::RingColor;

TEST(RingColorTableTest, GivesEveryRingAHueAroundTheWheel) {
  // With twelve rings the hues are 30° apart, so ring 1 (30°) lies half-way from red to yellow
  // with green 128, and ring 6 (180°) is cyan.
  auto const table = ringColorTable(12);  // 30° between rings
  ASSERT_EQ(table.size(), 12u);
  EXPECT_EQ(table.at(0), (RingColor{255, 0, 0}));
  EXPECT_EQ(table.at(1), (RingColor{255, 128, 0}));
  EXPECT_EQ(table.at(2), (RingColor{255, 255, 0}));
  EXPECT_EQ(table.at(4), (RingColor{0, 255, 0}));
  EXPECT_EQ(table.at(6), (RingColor{0, 255, 255}));
  EXPECT_EQ(table.at(8), (RingColor{0, 0, 255}));
  EXPECT_EQ(table.at(10), (RingColor{255, 0, 255}));
  EXPECT_EQ(table.at(11), (RingColor{255, 0, 128}));
}

TEST(RingColorStageTest, EmitsTheCloudWithAColourPerPointAndLeavesTheInputAlone) {
  RingColorStage stage(ringColorTable(12));
  std::vector<ColoredCloudPtr> received;
  stage.connect([&](ColoredCloudPtr cloud) { received.push_back(cloud); });
  ostrel::modules::XYZIRCloudPtr input(new pcl::PointCloud<PCL_PointXYZIR>);
  input->header.frame_id = "Global";
  input->width = 2;
  input->height = 1;
  input->points.emplace_back(1.0f, 2.0f, 3.0f, 4.0f, 4);
  input->points.emplace_back(-1.0f, -2.0f, -3.0f, 8.0f, 20);  // no table entry

  stage.slot(input);

  ASSERT_EQ(received.size(), 1u);
  ColoredCloud const& out = *received[0];
  EXPECT_EQ(out.points, input);  // shared, not copied
  ASSERT_EQ(out.colors.size(), 2u);
  // The colour cloud takes its width, height and frame from the input, so it is organised like the
  // points it colours.
  EXPECT_EQ(out.colors.width, 2u);
  EXPECT_EQ(out.colors.height, 1u);
  EXPECT_EQ(out.colors.header.frame_id, "Global");
  auto const colorOf = [&](std::size_t i) {
    return RingColor{out.colors[i].r, out.colors[i].g, out.colors[i].b};
  };
  // Ring 4 takes table entry 4, green; ring 20 lies past the twelve entries and gets black.
  EXPECT_EQ(colorOf(0), (RingColor{0, 255, 0}));
  EXPECT_EQ(colorOf(1), (RingColor{0, 0, 0}));
  // The input keeps its size and values, so the stage only reads the points it shares.
  ASSERT_EQ(input->size(), 2u);
  EXPECT_EQ(input->points[0].x, 1.0f);
  EXPECT_EQ(input->points[1].ring, 20);
}

}  // namespace
}  // namespace cloud_pipeline
