// PCL clouds in Python: the converters' shared clouds with their points as a
// NumPy structured view.
#pragma once

#include <pybind11/pybind11.h>

#include <boost/shared_ptr.hpp>

#include <pcl/point_cloud.h>

#include <utility>

namespace ostrel::python {

/// A PCL cloud shared with C++ (the converters' receivers share one cloud).
template <class Point>
struct PclCloud {
  boost::shared_ptr<pcl::PointCloud<Point>> cloud;
};

/// The PCL cloud classes, conversions to and from sensor clouds, and the
/// converter with Python receivers.
void bindPclClouds(pybind11::module_& module);

}  // namespace ostrel::python
