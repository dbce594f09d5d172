// PCL clouds in Python and the ways between them and sensor clouds.
#include "pcl_clouds.h"

#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include <ostrel/otl/cloud.h>
#include <ostrel/pcl/conversions.h>
#include <ostrel/pcl/otl_to_pcl_converter.h>

#include "bindings.h"
#include "pcd_files.h"

namespace py = pybind11;

namespace ostrel::python {

namespace {

using modules::PCL_PointHVDIR;
using modules::PCL_PointXYZIR;

/// Byte offset of `member` inside `point`.
template <class Point, class Member>
py::ssize_t offsetIn(Point const& point, Member const& member) {
  // Measures the member's real byte offset in an actual object, so the dtype follows the
  // compiler's layout, padding included.
  return reinterpret_cast<char const*>(&member) - reinterpret_cast<char const*>(&point);
}

/// A NumPy dtype of the fields (name, format, byte offset) and the item
/// size of one PCL point, so that the dtype describes PCL's padding.
py::dtype structDtype(
    std::initializer_list<std::tuple<char const*, char const*, py::ssize_t>> fields,
    std::size_t itemSize) {
  // NumPy builds a structured dtype from three parallel lists (names, formats, offsets) plus an
  // item size.
  py::list names, formats, offsets;
  for (auto const& [name, format, offset] : fields) {
    names.append(name);
    formats.append(format);
    offsets.append(offset);
  }
  // The item size is sizeof(Point), not the end of the last field, so any padding after ring is
  // part of each item and the array's stride lands on the next point.
  return py::dtype(names, formats, offsets, static_cast<py::ssize_t>(itemSize));
}

/// The NumPy dtype of one PCL point.
template <class Point>
py::dtype pointDtype();

// The object exists only to take member addresses from; the ring field is mapped as little-endian
// uint16 and the others as little-endian float32.
template <>
py::dtype pointDtype<PCL_PointXYZIR>() {
  PCL_PointXYZIR const p;
  return structDtype({{"x", "<f4", offsetIn(p, p.x)},
                      {"y", "<f4", offsetIn(p, p.y)},
                      {"z", "<f4", offsetIn(p, p.z)},
                      {"intensity", "<f4", offsetIn(p, p.intensity)},
                      {"ring", "<u2", offsetIn(p, p.ring)}},
                     sizeof(PCL_PointXYZIR));
}

// Same layout rules as the XYZIR dtype, but with h, v and d in place of x, y and z.
template <>
py::dtype pointDtype<PCL_PointHVDIR>() {
  PCL_PointHVDIR const p{};
  return structDtype({{"h", "<f4", offsetIn(p, p.h)},
                      {"v", "<f4", offsetIn(p, p.v)},
                      {"d", "<f4", offsetIn(p, p.d)},
                      {"intensity", "<f4", offsetIn(p, p.intensity)},
                      {"ring", "<u2", offsetIn(p, p.ring)}},
                     sizeof(PCL_PointHVDIR));
}

/// The points of `cloud` as a structured view that keeps the cloud alive.
template <class Point>
py::array pointsView(PclCloud<Point> const& handle) {
  using CloudPtr = boost::shared_ptr<pcl::PointCloud<Point>>;
  // A heap copy of the shared pointer belongs to the capsule, and the capsule's deleter frees it
  // when NumPy drops the array. The view therefore holds its own reference to the cloud, even
  // after the Python handle is gone.
  auto* const owner = new CloudPtr(handle.cloud);
  py::capsule base(owner, [](void* pointer) { delete static_cast<CloudPtr*>(pointer); });
  // The array points straight into the vector's storage: one dimension of points.size() items with
  // a stride of sizeof(Point), so no copy is made.
  auto& points = handle.cloud->points;
  return py::array(pointDtype<Point>(), {static_cast<py::ssize_t>(points.size())},
                   {static_cast<py::ssize_t>(sizeof(Point))}, points.data(), base);
}

template <class Point>
void bindPclCloud(py::module_& module, char const* name, char const* doc) {
  using Handle = PclCloud<Point>;
  // Registers one Python class per point type. The repr lambda captures `name` by pointer, so the
  // name must stay valid for the whole process; both callers pass string literals.
  py::class_<Handle>(module, name, doc)
      .def_property_readonly("points", &pointsView<Point>,
                             "The points as a NumPy structured array viewing the PCL cloud's "
                             "own storage (no copy); the dtype's offsets and itemsize describe "
                             "PCL's padding. The view keeps the cloud alive.")
      .def_property_readonly(
          "height", [](Handle const& h) { return h.cloud->height; }, "Number of rows.")
      .def_property_readonly(
          "width", [](Handle const& h) { return h.cloud->width; }, "Points per row.")
      .def_property_readonly(
          "is_dense", [](Handle const& h) { return h.cloud->is_dense; },
          "PCL's dense flag (false for converted clouds).")
      .def_property(
          "frame_id", [](Handle const& h) { return h.cloud->header.frame_id; },
          [](Handle& h, std::string id) { h.cloud->header.frame_id = std::move(id); },
          "The header's frame id (the sensor identity).")
      .def_property(
          "seq", [](Handle const& h) { return h.cloud->header.seq; },
          [](Handle& h, std::uint32_t seq) { h.cloud->header.seq = seq; },
          "The header's sequence number (32-bit).")
      .def_property(
          "stamp_us", [](Handle const& h) { return h.cloud->header.stamp; },
          [](Handle& h, std::uint64_t stamp) { h.cloud->header.stamp = stamp; },
          "The header's time stamp in microseconds.")
      .def("save_pcd", &savePcd<Point>, py::arg("path"),
           "Writes the cloud as a binary PCD file with PCL's own writer.\n\n"
           "Raises OSError when the file cannot be written (an empty cloud included).")
      .def("__len__", [](Handle const& h) { return h.cloud->points.size(); })
      .def("__repr__", [name](Handle const& h) {
        // For example, "<ostrel.PclXYZIRCloud 16 x 1800 frame_id='lidar'>".
        std::ostringstream text;
        text << "<ostrel." << name << " " << h.cloud->height << " x " << h.cloud->width
             << " frame_id='" << h.cloud->header.frame_id << "'>";
        return text.str();
      });
}

// The GIL is released while the cloud converts. The release object is destroyed on return, so
// pybind11 converts the result, or translates a thrown MismatchedSlices or InvalidOrganized, with
// the GIL held again.
PclCloud<PCL_PointXYZIR> xyziToPcl(otl::XYZICloud const& cloud) {
  py::gil_scoped_release release;
  return {modules::toPcl(cloud)};
}

PclCloud<PCL_PointHVDIR> polarToPcl(otl::PolarCloud const& cloud) {
  py::gil_scoped_release release;
  return {modules::toPcl(cloud)};
}

// Same GIL handling as the to_pcl conversions; the argument stays valid because the Python caller
// still holds it.
otl::XYZICloud toSensorCloud(PclCloud<PCL_PointXYZIR> const& handle) {
  py::gil_scoped_release release;
  return modules::toSensorCloud(*handle.cloud);
}

/// A Python callable that may be copied and dropped without the GIL: the
/// last owner takes the GIL to release it.
using SharedCallable = std::shared_ptr<py::object>;

// Copying the py::object increments its reference count, so this must run with the GIL held. The
// deleter takes the GIL because the last copy may be dropped on a thread that does not hold it,
// for example inside disconnectAll.
SharedCallable shareCallable(py::function const& callable) {
  return SharedCallable(new py::object(callable), [](py::object* object) {
    py::gil_scoped_acquire gil;
    delete object;
  });
}

/// `XYZI_PCL_Converter` with Python receivers. Every member that takes the
/// converter's lock lets go of the GIL first, and receivers take the GIL
/// under that lock, so the two are always taken in the same order.
class PyXYZIPclConverter {
 public:
  // The callable is wrapped while the GIL is still held; the GIL is then released before connect,
  // which takes the converter's lock.
  otl::Connection connect(py::function const& receiver) {
    SharedCallable const callable = shareCallable(receiver);
    py::gil_scoped_release release;
    // Each delivery takes the GIL and wraps the same cloud pointer in a handle for the receiver,
    // so every receiver sees one shared cloud; a header change made by one receiver is visible to
    // the next.
    return converter_.connect([callable](modules::XYZIRCloudPtr cloud) {
      py::gil_scoped_acquire gil;
      (*callable)(PclCloud<PCL_PointXYZIR>{std::move(cloud)});
    });
  }

  // Releasing the GIL before taking the converter's lock keeps the lock order the same as in
  // deliveries, which take the GIL under the lock.
  void disconnectAll() {
    py::gil_scoped_release release;
    converter_.disconnectAll();
  }

  // Conversion and every delivery run inside this call; each receiver re-takes the GIL on its own.
  void slot(otl::XYZICloud const& cloud) {
    py::gil_scoped_release release;
    converter_.slot(cloud);
  }

 private:
  // The wrapped converter; each of its calls made from this class runs with the GIL released.
  modules::XYZI_PCL_Converter converter_;
};

// Connection is registered here so that the Connection objects returned by
// XYZIPclConverter.connect have a Python class.
void bindConverter(py::module_& module) {
  py::class_<otl::Connection>(module, "Connection",
                              "A receiver's connection to a converter's output.")
      .def("disconnect", &otl::Connection::disconnect,
           "Ends the connection; the receiver gets no further clouds.")
      .def("block", &otl::Connection::block, "Keeps the receiver connected but passes it over.")
      .def("unblock", &otl::Connection::unblock, "Lets deliveries reach the receiver again.")
      .def_property_readonly("blocked", &otl::Connection::blocked,
                             "True while the receiver is connected and blocked.");

  py::class_<PyXYZIPclConverter>(
      module, "XYZIPclConverter",
      "Converts XYZICloud objects to PCL clouds and hands each to the connected Python "
      "receivers, who share it. Nothing is built while nobody listens. The GIL is released "
      "while C++ converts and taken again to call each receiver, so several threads may feed "
      "one converter.")
      .def(py::init<>())
      .def("connect", &PyXYZIPclConverter::connect, py::arg("receiver"),
           "Connects `receiver`, a callable taking one PclXYZIRCloud; returns its Connection.")
      .def("disconnect_all", &PyXYZIPclConverter::disconnectAll, "Removes every receiver.")
      .def("slot", &PyXYZIPclConverter::slot, py::arg("cloud"),
           "Converts `cloud` and calls every receiver with the PCL cloud. An exception raised "
           "by a receiver propagates to the caller; later receivers miss that cloud.\n\n"
           "Raises ostrel.MismatchedSlices or ostrel.InvalidOrganized for an invalid cloud.");
}

}  // namespace

// The two point classes are registered before the functions that return or take them.
void bindPclClouds(py::module_& module) {
  bindPclCloud<PCL_PointXYZIR>(
      module, "PclXYZIRCloud",
      "A PCL cloud of PCL_PointXYZIR points (x, y, z, intensity, ring), shared with C++.");
  bindPclCloud<PCL_PointHVDIR>(
      module, "PclHVDIRCloud",
      "A PCL cloud of PCL_PointHVDIR points (h, v, d, intensity, ring), shared with C++.");

  // Both overloads share the name to_pcl; pybind11 tries them in registration order and picks the
  // one whose argument type matches.
  module.def("to_pcl", &xyziToPcl, py::arg("cloud"),
             "The PCL cloud of an XYZICloud: points (x, y, z, intensity, ring), ring = height − "
             "1 − row, header seq = low 32 bits of the sequence, stamp_us = timestamp_ns // "
             "1000, frame_id = sensor_id.\n\n"
             "Raises ostrel.MismatchedSlices or ostrel.InvalidOrganized for an invalid cloud.");
  module.def("to_pcl", &polarToPcl, py::arg("cloud"),
             "The PCL cloud of a PolarCloud: points (h, v, d, intensity, ring) with h the "
             "horizontal angle, v the vertical angle and d the range; header as for XYZICloud.");
  module.def("to_sensor_cloud", &toSensorCloud, py::arg("pcl_cloud"),
             "The XYZICloud of a PclXYZIRCloud: x, y, z and intensity copied, ring dropped, "
             "organisation kept, sensor_id = frame_id, sequence = seq, timestamp_ns = stamp_us "
             "× 1000.\n\n"
             "Raises ostrel.InvalidOrganized when width × height differs from the number of "
             "points.");
  // Only the XYZIR point type has a loader; PclHVDIRCloud files can be saved but are not read back
  // here.
  module.def("load_pcd", &loadPcd, py::arg("path"),
             "Reads a PCD file whose points have x, y, z, intensity and ring fields (as "
             "PclXYZIRCloud.save_pcd writes them) with PCL's own reader.\n\n"
             "Raises OSError when the file cannot be read.");
  bindConverter(module);
}

}  // namespace ostrel::python
