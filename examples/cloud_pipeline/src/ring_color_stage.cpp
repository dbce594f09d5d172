/*
 * Turns each ring number into a hue-wheel colour and colours incoming clouds point by point.
 * ringColorTable spreads the rings evenly over 360°. RingColorStage::slot asks a RingColorMapper
 * built from that table for each point's colour and times that work. It then emits a ColoredCloud
 * that shares the input points.
 */
#include "ring_color_stage.h"

#include <cmath>
#include <utility>

#include <boost/make_shared.hpp>

#include <ostrel/benchmark_utility/scoped_benchmark.h>

namespace cloud_pipeline {
namespace {

// Fully saturated, full-value colour of `hue` degrees.
ostrel::modules::RingColor hueColor(double hue) {
  // Each 60° sector of the wheel has one channel full, one off and one ramping; fall is that
  // ramp's share. Example: hue 90 gives sector 1.5, fmod 1.5 and fall 0.5, so case 1 yields (128,
  // 255, 0).
  double const sector = hue / 60.0;
  double const fall = 1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0);
  auto const level = [](double share) {
    return static_cast<unsigned char>(std::lround(255.0 * share));
  };
  unsigned char const full = 255;
  unsigned char const part = level(fall);
  switch (static_cast<int>(sector)) {
    case 0:
      return {full, part, 0};
    case 1:
      return {part, full, 0};
    case 2:
      return {0, full, part};
    case 3:
      return {0, part, full};
    case 4:
      return {part, 0, full};
    // Sector 5 and anything higher land here; hue 360 gives sector 6 and fall 0, which is red
    // again.
    default:
      return {full, 0, part};
  }
}

}  // namespace

ostrel::modules::RingColorMapper::ColorMap ringColorTable(std::size_t rings) {
  ostrel::modules::RingColorMapper::ColorMap table;
  for (std::size_t ring = 0; ring < rings; ++ring) {
    // Ring r gets hue 360·r/rings; with 12 rings, ring 4 gets 120°, which is pure green.
    table[static_cast<int>(ring)] = hueColor(360.0 * static_cast<double>(ring) / rings);
  }
  return table;
}

RingColorStage::RingColorStage(ostrel::modules::RingColorMapper::ColorMap table)
    : table_(std::move(table)) {}

ostrel::otl::Connection RingColorStage::connect(
    std::function<void(ColoredCloudPtr)> const& receiver) {
  return output_.connect(receiver);
}

void RingColorStage::slot(ostrel::modules::XYZIRCloudPtr const& cloud) {
  auto colored = boost::make_shared<ColoredCloud>();
  {
    ostrel::ScopedBenchmark timing(timer_);
    ostrel::modules::RingColorMapper mapper(cloud, table_);
    colored->points = cloud;
    pcl::PointCloud<pcl::RGB>& colors = colored->colors;
    colors.header = cloud->header;
    colors.width = cloud->width;
    colors.height = cloud->height;
    colors.is_dense = cloud->is_dense;
    // The colours keep the input's header and layout, so index i of colors belongs to point i.
    colors.points.resize(cloud->points.size());
    for (std::size_t i = 0; i < cloud->points.size(); ++i) {
      ostrel::modules::RingColor color{0, 0, 0};
      mapper.getColorsFromPoint(cloud->points[i], color);
      pcl::RGB& out = colors.points[i];
      out.r = color[0];
      out.g = color[1];
      out.b = color[2];
      out.a = 255;
    }
  }
  output_.emit(colored);
}

}  // namespace cloud_pipeline
