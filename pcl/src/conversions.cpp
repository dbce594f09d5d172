/*
 * Converts between sensor clouds and PCL clouds. Both toPcl forms use the builders that the
 * converters also use. toSensorCloud copies each point's x, y, z and intensity into new columns,
 * in point order. The one-argument form takes its stamp from the PCL header and delegates, so both
 * forms check the organisation the same way.
 */
#include <ostrel/pcl/conversions.h>

#include <cstdint>
#include <utility>

#include <boost/iterator/transform_iterator.hpp>

#include "pcl_cloud_builder.h"

namespace ostrel::modules {

XYZIRCloudPtr toPcl(otl::XYZICloud const& cloud) { return detail::buildCart(cloud); }

HVDIRCloudPtr toPcl(otl::PolarCloud const& cloud) { return detail::buildPolar(cloud); }

otl::CloudStamp toCloudStamp(pcl::PCLHeader const& header) {
  // The 32-bit sequence widens without loss, and the stamp is multiplied by 1000, which reverses
  // buildCloud's division: 1234567 becomes 1234567000.
  return otl::CloudStamp(header.frame_id, std::uint64_t{header.seq}, header.stamp * 1000);
}

otl::XYZICloud toSensorCloud(pcl::PointCloud<PCL_PointXYZIR> const& cloud) {
  return toSensorCloud(toCloudStamp(cloud.header), cloud);
}

otl::XYZICloud toSensorCloud(otl::CloudStamp const& stamp,
                             pcl::PointCloud<PCL_PointXYZIR> const& cloud) {
  // Height comes first, as in the builders; both come straight from the PCL cloud, so an
  // unorganised cloud is height 1.
  otl::Dim<2, false> const dim{cloud.height, cloud.width};
  // Checked before copying, so a cloud that cannot be valid costs nothing.
  if (!otl::organisationMatches(dim, cloud.points.size())) {
    throw otl::InvalidOrganized();
  }

  // The columns grow by doubling from empty, exactly as pushing back point by
  // point would, one column at a time.
  auto const toCart = [](PCL_PointXYZIR const& point) {
    return otl::CartPoint{point.x, point.y, point.z};
  };
  auto const toIntensity = [](PCL_PointXYZIR const& point) {
    return otl::IntensityValue{point.intensity};
  };
  auto const& points = cloud.points;
  otl::Slice<otl::CartPoint> cart;
  otl::Slice<otl::IntensityValue> intensity;
  // Only x, y, z and intensity are read through the transform iterators, so ring and the fourth
  // float are lost here.
  cart->append(boost::make_transform_iterator(points.begin(), toCart),
               boost::make_transform_iterator(points.end(), toCart));
  intensity->append(boost::make_transform_iterator(points.begin(), toIntensity),
                    boost::make_transform_iterator(points.end(), toIntensity));

  otl::CloudHeader header(dim, stamp.get<otl::SensorID>(), stamp.get<otl::Sequence>(),
                          stamp.get<otl::TimeStamp>());
  return otl::XYZICloud(std::move(header), otl::XYZICloud::columns_type(cart, intensity));
}

}  // namespace ostrel::modules
