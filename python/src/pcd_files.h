// PCD files through PCL's own reader and writer.
#pragma once

#include <string>

#include <ostrel/pcl/pcl_point_xyzir.h>

#include "pcl_clouds.h"

namespace ostrel::python {

/// Writes `cloud` as a binary PCD file.
/// @throws OSError (Python) when PCL cannot write it.
template <class Point>
void savePcd(PclCloud<Point> const& cloud, std::string const& path);

/// Reads a PCD file with x, y, z, intensity and ring fields.
/// @throws OSError (Python) when PCL cannot read it.
PclCloud<modules::PCL_PointXYZIR> loadPcd(std::string const& path);

}  // namespace ostrel::python
