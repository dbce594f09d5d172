#pragma once

#include <memory>

#include <pcl/point_cloud.h>
#include <boost/shared_ptr.hpp>

#include <ostrel/otl/cloud.h>
#include <ostrel/pcl/export.h>
#include <ostrel/pcl/pcl_point_hvdir.h>
#include <ostrel/pcl/pcl_point_xyzir.h>

namespace ostrel::modules {

/// A shared PCL cloud of sensor-angle points, as the converters emit it.
using HVDIRCloudPtr = boost::shared_ptr<pcl::PointCloud<PCL_PointHVDIR>>;
/// A shared PCL cloud of Cartesian points, as the converters emit it.
using XYZIRCloudPtr = boost::shared_ptr<pcl::PointCloud<PCL_PointXYZIR>>;

// Conversions between sensor clouds and PCL clouds, as plain functions. The
// converters of otl_to_pcl_converter.h and pcl_to_otl_converter.h call these
// same functions, so a cloud converted here equals the one they emit.
//
// To PCL: one point per element in storage order. The ring of a point is its
// row counted from the last row (row 0 gets ring height − 1), in 16-bit
// arithmetic. The PCL header takes the sequence's low 32 bits, the time stamp
// in whole microseconds (truncated) and the sensor identity as frame id; the
// PCL cloud keeps the organisation, with is_dense false, sensor origin
// (0, 0, 0, 1) and identity sensor orientation.

/// The PCL cloud of an XYZI sensor cloud: x, y, z, fourth float 1,
/// intensity and ring.
/// @throws otl::MismatchedSlices when the columns differ in length.
/// @throws otl::InvalidOrganized when height × width differs from the element count.
OSTREL_PCL_EXPORT XYZIRCloudPtr toPcl(otl::XYZICloud const& cloud);

/// The PCL cloud of a polar sensor cloud: h = horizontal angle, v = vertical
/// angle, d = range, fourth float 1, intensity and ring.
/// @throws otl::MismatchedSlices when the columns differ in length.
/// @throws otl::InvalidOrganized when height × width differs from the element count.
OSTREL_PCL_EXPORT HVDIRCloudPtr toPcl(otl::PolarCloud const& cloud);

/// The XYZI sensor cloud of a PCL cloud: x, y, z and intensity copied, ring
/// and the fourth float dropped, the organisation kept. The header takes
/// sensor identity, sequence and time stamp from `toCloudStamp(cloud.header)`.
/// @throws otl::InvalidOrganized when width × height differs from the number of points.
OSTREL_PCL_EXPORT otl::XYZICloud toSensorCloud(pcl::PointCloud<PCL_PointXYZIR> const& cloud);

/// The stamp a PCL header carries: frame id as sensor identity, sequence
/// widened to 64 bits, stamp in microseconds times 1000 (64-bit, wrapping).
OSTREL_PCL_EXPORT otl::CloudStamp toCloudStamp(pcl::PCLHeader const& header);

/// As the other form, with sensor identity, sequence and time stamp taken
/// from `stamp` instead of the PCL header.
/// @throws otl::InvalidOrganized when width × height differs from the number of points.
OSTREL_PCL_EXPORT otl::XYZICloud toSensorCloud(otl::CloudStamp const& stamp,
                                               pcl::PointCloud<PCL_PointXYZIR> const& cloud);

/// A `std::shared_ptr` that shares ownership of `pointer`'s object with it,
/// without copying the object: the object lives until the last pointer of
/// either kind is gone. Lets a cloud from the converters go straight to PCL
/// algorithms that take `std::shared_ptr` (`setInputCloud` and friends).
/// An empty pointer gives an empty one. Costs one small allocation, whatever
/// the size of the object.
///
/// All receivers of a converter share one cloud: treat it as read-only, or
/// copy it before changing it.
template <class T>
std::shared_ptr<T> toStdShared(boost::shared_ptr<T> const& pointer) {
  if (!pointer) {
    return {};
  }
  // The deleter keeps a copy of the boost pointer, so the boost reference
  // count holds the object for as long as any std::shared_ptr copy exists.
  return std::shared_ptr<T>(pointer.get(), [owner = pointer](T*) mutable { owner.reset(); });
}

}  // namespace ostrel::modules
