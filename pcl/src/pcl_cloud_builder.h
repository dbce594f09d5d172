// Builds PCL clouds from sensor clouds. The element walk is a template over
// the sensor cloud, so the plain conversions and the combined converter share
// one implementation.
#pragma once

#include <cstddef>
#include <cstdint>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <boost/make_shared.hpp>

#include <ostrel/pcl/conversions.h>

namespace ostrel::modules::detail {

// Builds the PCL cloud of `cloud`, one point per element in storage order,
// `appendPoint(points, i, ring)` appending the point of element i. (Points are
// constructed in place: a point built aside and copied in costs a stalled
// store-to-load forward per point.) The organisation is checked first:
// columns may have grown since the cloud was made, and rings are only
// meaningful, and the walk only stays inside the columns, when
// height × width is the element count.
template <class Point, class SensorCloud, class AppendPoint>
boost::shared_ptr<pcl::PointCloud<Point>> buildCloud(SensorCloud const& cloud,
                                                     AppendPoint const& appendPoint) {
  cloud.validate();
  auto const& header = cloud.header();
  std::size_t const height = cloud.height();
  std::size_t const width = cloud.width();

  auto result = boost::make_shared<pcl::PointCloud<Point>>();
  auto& points = result->points;
  points.reserve(height * width);
  std::size_t element = 0;
  for (std::size_t row = 0; row < height; ++row) {
    // The last row is ring 0; the ring wraps in 16 bits above 65536 rows.
    auto const ring = static_cast<std::uint16_t>(height - 1 - row);
    for (std::size_t column = 0; column < width; ++column, ++element) {
      appendPoint(points, element, ring);
    }
  }

  result->header.seq = static_cast<std::uint32_t>(header.template get<otl::Sequence>());
  result->header.stamp = header.template get<otl::TimeStamp>() / 1000;
  result->header.frame_id = header.template get<otl::SensorID>();
  result->width = static_cast<std::uint32_t>(width);
  result->height = static_cast<std::uint32_t>(height);
  result->is_dense = false;
  result->sensor_origin_ = Eigen::Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
  result->sensor_orientation_ = Eigen::Quaternionf::Identity();
  return result;
}

// The PCL_PointHVDIR cloud of a cloud with polar and intensity columns.
template <class SensorCloud>
HVDIRCloudPtr buildPolar(SensorCloud const& cloud) {
  otl::PolarPoint const* const polar = cloud.template slice<otl::PolarPoint>().data().data();
  otl::IntensityValue const* const intensity =
      cloud.template slice<otl::IntensityValue>().data().data();
  return buildCloud<PCL_PointHVDIR>(cloud, [&](auto& points, std::size_t i, std::uint16_t ring) {
    points.emplace_back(polar[i].horizontalAngle, polar[i].verticalAngle, polar[i].range,
                        intensity[i].value, ring);
  });
}

// The PCL_PointXYZIR cloud of a cloud with Cartesian and intensity columns.
template <class SensorCloud>
XYZIRCloudPtr buildCart(SensorCloud const& cloud) {
  otl::CartPoint const* const cart = cloud.template slice<otl::CartPoint>().data().data();
  otl::IntensityValue const* const intensity =
      cloud.template slice<otl::IntensityValue>().data().data();
  return buildCloud<PCL_PointXYZIR>(cloud, [&](auto& points, std::size_t i, std::uint16_t ring) {
    points.emplace_back(cart[i].x, cart[i].y, cart[i].z, intensity[i].value, ring);
  });
}

}  // namespace ostrel::modules::detail
