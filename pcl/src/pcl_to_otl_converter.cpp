/*
 * Passes PCL_PointXYZIR clouds to sensor-cloud receivers, skipping all work when nobody listens or
 * the pointer is null.
 */
#include <ostrel/pcl/pcl_to_otl_converter.h>

#include <ostrel/pcl/conversions.h>

namespace ostrel::modules {

otl::Connection PCL_to_XYZI_Converter::connect(
    std::function<void(otl::XYZICloud)> const& receiver) {
  return output_.connect(receiver);
}

void PCL_to_XYZI_Converter::disconnectAll() { output_.disconnectAll(); }

void PCL_to_XYZI_Converter::slot(InputPtr const& cloud) {
  // This check runs before the stamp is derived, so an idle converter does not touch the header.
  if (output_.connectionCount() == 0 || !cloud) {
    return;
  }
  slot(toCloudStamp(cloud->header), cloud);
}

void PCL_to_XYZI_Converter::slot(otl::CloudStamp const& stamp, InputPtr const& cloud) {
  if (output_.connectionCount() == 0 || !cloud) {
    return;
  }
  output_.emit(toSensorCloud(stamp, *cloud));
}

}  // namespace ostrel::modules
