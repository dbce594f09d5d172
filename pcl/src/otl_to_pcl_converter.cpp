/*
 * Turns sensor clouds into PCL clouds and emits them through otl signals. Each slot goes through
 * convertAndEmit, which builds only when its output has a receiver. The combined converter feeds
 * one CombinedCloud to two outputs, polar first and then Cartesian, and checks each output
 * separately, so an output without receivers costs nothing.
 */
#include <ostrel/pcl/otl_to_pcl_converter.h>

#include <ostrel/pcl/conversions.h>

#include "pcl_cloud_builder.h"

namespace ostrel::modules {

namespace {

// Emits what `build` makes, skipping all work while `output` has no receivers.
template <class Signal, class Build>
void convertAndEmit(Signal& output, Build const& build) {
  // With no receiver, build() is never called, so neither the cloud nor its validation runs: an
  // invalid cloud throws only while someone listens.
  if (output.connectionCount() == 0) {
    return;
  }
  output.emit(build());
}

}  // namespace

otl::Connection V5I_PCL_Converter::connect(std::function<void(HVDIRCloudPtr)> const& receiver) {
  return output_.connect(receiver);
}

void V5I_PCL_Converter::disconnectAll() { output_.disconnectAll(); }

void V5I_PCL_Converter::slot(otl::PolarCloud const& cloud) {
  // The lambda holds `cloud` by reference, which is fine because it runs before convertAndEmit
  // returns.
  convertAndEmit(output_, [&] { return toPcl(cloud); });
}

otl::Connection XYZI_PCL_Converter::connect(std::function<void(XYZIRCloudPtr)> const& receiver) {
  return output_.connect(receiver);
}

void XYZI_PCL_Converter::disconnectAll() { output_.disconnectAll(); }

void XYZI_PCL_Converter::slot(otl::XYZICloud const& cloud) {
  convertAndEmit(output_, [&] { return toPcl(cloud); });
}

otl::Connection XYZV5I_PCL_Converter::connectPolar(
    std::function<void(HVDIRCloudPtr)> const& receiver) {
  return polar_output_.connect(receiver);
}

otl::Connection XYZV5I_PCL_Converter::connectCart(
    std::function<void(XYZIRCloudPtr)> const& receiver) {
  return cart_output_.connect(receiver);
}

void XYZV5I_PCL_Converter::disconnectAll() {
  polar_output_.disconnectAll();
  cart_output_.disconnectAll();
}

void XYZV5I_PCL_Converter::convertPolar(otl::CombinedCloud const& cloud) {
  convertAndEmit(polar_output_, [&] { return detail::buildPolar(cloud); });
}

void XYZV5I_PCL_Converter::convertCart(otl::CombinedCloud const& cloud) {
  convertAndEmit(cart_output_, [&] { return detail::buildCart(cloud); });
}

void XYZV5I_PCL_Converter::slot(otl::CombinedCloud const& cloud) {
  // Polar goes first: if building or a polar receiver throws, the Cartesian output misses this
  // cloud.
  convertPolar(cloud);
  convertCart(cloud);
}

}  // namespace ostrel::modules
