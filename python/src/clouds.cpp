// Sensor clouds built from NumPy arrays and read back as views of their
// columns.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include <ostrel/otl/cloud.h>

#include "bindings.h"
#include "cloud_columns.h"
#include "pcl_clouds.h"

namespace py = pybind11;

namespace ostrel::python {

namespace {

/// The organisation of a new cloud: the explicit `height` and `width` when
/// given, else the (H, W) of the column arrays, else one row.
otl::Dim<2, false> organisation(py::object const& height, py::object const& width,
                                Leading const& first,
                                std::optional<std::pair<std::size_t, std::size_t>> rowsColumns) {
  // Reads one optional extent. None gives no value, and bool is refused although Python makes it
  // an int. A negative int is refused before the cast to size_t could wrap it.
  auto extent = [](py::object const& value, char const* name) -> std::optional<std::size_t> {
    if (value.is_none()) return std::nullopt;
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value)) {
      throw py::type_error(std::string(name) + " must be a non-negative int, got " +
                           py::repr(value).cast<std::string>());
    }
    if (value.cast<py::int_>() < py::int_(0)) {
      throw py::value_error(std::string(name) + " must be a non-negative int, got " +
                            py::repr(value).cast<std::string>());
    }
    return value.cast<std::size_t>();
  };
  std::optional<std::size_t> const rows = extent(height, "height");
  std::optional<std::size_t> const columns = extent(width, "width");
  // The organisation comes from the (H, W) arrays when there are any, else it is one row holding
  // every point of the first column.
  otl::Dim<2, false> dim;
  if (rowsColumns) {
    dim.height = rowsColumns->first;
    dim.width = rowsColumns->second;
  } else {
    dim.height = 1;
    dim.width = first.count;
  }
  // An explicit extent overrides; given alone, the other is derived from the first column's count.
  // With 12 points and height=3, width becomes 12 / 3 = 4. With 10 points it becomes 3 by
  // truncation, leaving 3 × 3 = 9 against 10 points. A zero extent gives zero for the other
  // instead of a division by zero.
  if (rows) dim.height = *rows;
  if (columns) dim.width = *columns;
  if (rows && !columns) dim.width = *rows == 0 ? 0 : first.count / *rows;
  if (columns && !rows) dim.height = *columns == 0 ? 0 : first.count / *columns;
  return dim;
}

/// Builds a cloud from one array per column; the organisation of (H, W)
/// arrays must agree. Mismatched lengths and organisations raise the kit's
/// own errors from the cloud's validation.
template <class Cloud, class... Elements>
Cloud makeCloud(py::object const& height, py::object const& width, std::string sensorId,
                std::uint64_t sequence, std::uint64_t timestampNs,
                ColumnInput<Elements> const&... inputs) {
  std::optional<std::pair<std::size_t, std::size_t>> rowsColumns;
  char const* rowsColumnsFrom = nullptr;
  // Keeps the first organised array's (H, W) and name; arrays of shape (N, ...) carry none and are
  // skipped. For example, xyz (4, 5, 3) followed by intensity (5, 4) raises "intensity is
  // organised differently from xyz".
  auto agree = [&](Leading const& leading, char const* name) {
    if (!leading.rowsColumns) return;
    if (rowsColumns && *rowsColumns != *leading.rowsColumns) {
      throw py::value_error(std::string(name) + " is organised differently from " +
                            rowsColumnsFrom);
    }
    rowsColumns = leading.rowsColumns;
    rowsColumnsFrom = name;
  };
  (agree(inputs.leading, ColumnTraits<Elements>::name), ...);
  // The first input's count is the one that organisation divides by when only one extent is given.
  Leading const& first = std::get<0>(std::forward_as_tuple(inputs...)).leading;
  otl::CloudHeader header(organisation(height, width, first, rowsColumns), std::move(sensorId),
                          sequence, timestampNs);
  // Each input is copied once into a new column of its own type, in the order the cloud's
  // constructor takes them.
  return Cloud(std::move(header), columnFrom(inputs)...);
}

char const* const CLOUD_ARGUMENTS_DOC =
    "Arrays of shape (N, ...) make an unorganised cloud of one row; arrays of shape (H, W, ...)\n"
    "an organised one of H rows. `height` and `width`, when given, set the organisation\n"
    "instead. Any floating-point dtype is accepted and copied once into the cloud's float32\n"
    "columns; the arrays must be C-contiguous.\n\n"
    "Raises TypeError for a dtype that is not floating point, ValueError for a wrong shape\n"
    "or a non-contiguous array, ostrel.MismatchedSlices when the columns differ in length\n"
    "and ostrel.InvalidOrganized when height × width differs from the number of points.";

/// Members every sensor cloud has: header properties, validation, length.
template <class Cloud>
void bindHeader(py::class_<Cloud>& cls) {
  // The extents are read-only. The setters assign through the reference that get returns, so they
  // change the header of the cloud itself.
  cls.def_property_readonly(
         "height", [](Cloud const& cloud) { return cloud.height(); }, "Number of rows.")
      .def_property_readonly(
          "width", [](Cloud const& cloud) { return cloud.width(); }, "Points per row.")
      .def_property(
          "sensor_id",
          [](Cloud const& cloud) { return cloud.header().template get<otl::SensorID>(); },
          [](Cloud& cloud, std::string id) {
            cloud.header().template get<otl::SensorID>() = std::move(id);
          },
          "Identity of the sensor (the PCL frame id).")
      .def_property(
          "sequence",
          [](Cloud const& cloud) { return cloud.header().template get<otl::Sequence>(); },
          [](Cloud& cloud, std::uint64_t sequence) {
            cloud.header().template get<otl::Sequence>() = sequence;
          },
          "Sequence number (unsigned 64-bit).")
      .def_property(
          "timestamp_ns",
          [](Cloud const& cloud) { return cloud.header().template get<otl::TimeStamp>(); },
          [](Cloud& cloud, std::uint64_t stamp) {
            cloud.header().template get<otl::TimeStamp>() = stamp;
          },
          "Acquisition time in nanoseconds (unsigned 64-bit).")
      .def("__len__", [](Cloud const& cloud) { return cloud.size(); })
      .def(
          "validate", [](Cloud const& cloud) { cloud.validate(); },
          "Checks that the columns have one length and that height × width equals it.\n\n"
          "Raises ostrel.MismatchedSlices or ostrel.InvalidOrganized.")
      .def("__repr__", [](Cloud const& cloud) {
        // Gives, for example, "<ostrel.XYZICloud 1 x 12 sensor_id='front'>", with the class name
        // taken from the bound Python type.
        std::ostringstream text;
        text << "<ostrel." << py::type::of<Cloud>().attr("__name__").template cast<std::string>()
             << " " << cloud.height() << " x " << cloud.width() << " sensor_id='"
             << cloud.header().template get<otl::SensorID>() << "'>";
        return text.str();
      });
}

/// The view property of the column of `Element`, and its address for tests.
template <class Cloud, class Element>
void bindColumn(py::class_<Cloud>& cls, char const* doc) {
  // Every access returns a fresh view; all views of one column share its storage.
  cls.def_property_readonly(
      ColumnTraits<Element>::name,
      [](Cloud const& cloud) { return columnView(cloud.template slice<Element>()); }, doc);
}

char const* const XYZ_DOC =
    "The x, y, z column as an N × 3 float32 NumPy view, without a copy. The view shares the\n"
    "column: writes through it change the cloud, and it stays valid after the cloud is gone.";
char const* const POLAR_DOC =
    "The polar column as an N × 3 float32 NumPy view (range, horizontal angle, vertical angle),\n"
    "without a copy. The view shares the column and stays valid after the cloud is gone.";
char const* const INTENSITY_DOC =
    "The intensity column as an N float32 NumPy view, without a copy. The view shares the\n"
    "column and stays valid after the cloud is gone.";

template <class Cloud>
void bindPolarComponents(py::class_<Cloud>& cls) {
  char const* const names[] = {"range", "horizontal_angle", "vertical_angle"};
  for (std::size_t i = 0; i < 3; ++i) {
    // i is captured by value, so each of the three properties reads its own component: 0 for
    // range, 1 for horizontal angle and 2 for vertical angle.
    cls.def_property_readonly(
        names[i],
        [i](Cloud const& cloud) {
          return componentView(cloud.template slice<otl::PolarPoint>(), i);
        },
        (std::string("The ") + names[i] +
         " of every point: a strided N float32 view of the polar column.")
            .c_str());
  }
}

/// The address of a column's first element, so that tests can show a view
/// is the column itself.
template <class Cloud, class... Elements>
void bindColumnAddress(py::class_<Cloud>& cls) {
  cls.def(
      "_column_address",
      [](Cloud const& cloud, std::string const& name) -> std::uintptr_t {
        std::uintptr_t address = 0;
        bool found = false;
        // check runs once per column type of the cloud; the null pointer only carries the type
        // that picks the slice.
        auto check = [&](auto const* element, char const* columnName) {
          using Element = std::remove_const_t<std::remove_pointer_t<decltype(element)>>;
          if (name == columnName) {
            // The first element's address, which is also the data pointer of every view of this
            // column.
            address = reinterpret_cast<std::uintptr_t>(cloud.template slice<Element>()->data());
            found = true;
          }
        };
        (check(static_cast<Elements const*>(nullptr), ColumnTraits<Elements>::name), ...);
        // A name that matches no column of this cloud type raises KeyError instead of returning 0.
        if (!found) throw py::key_error(name);
        return address;
      },
      py::arg("name"));
}

void bindXYZICloud(py::module_& module) {
  // The class is registered on the module first, so the members below attach to it.
  py::class_<otl::XYZICloud> cls(
      module, "XYZICloud",
      "A sensor cloud of Cartesian points with intensities, stored as columns (structure of "
      "arrays).");
  // Both column arguments pass through columnArray before makeCloud runs, so a wrong dtype or
  // shape raises before anything is copied.
  cls.def(py::init([](py::object const& xyz, py::object const& intensity, py::object const& height,
                      py::object const& width, std::string sensorId, std::uint64_t sequence,
                      std::uint64_t timestampNs) {
            return makeCloud<otl::XYZICloud>(height, width, std::move(sensorId), sequence,
                                             timestampNs, columnArray<otl::CartPoint>(xyz),
                                             columnArray<otl::IntensityValue>(intensity));
          }),
          py::arg("xyz"), py::arg("intensity"), py::arg("height") = py::none(),
          py::arg("width") = py::none(), py::arg("sensor_id") = "", py::arg("sequence") = 0,
          py::arg("timestamp_ns") = 0,
          (std::string("A cloud of the points `xyz` (N, 3) or (H, W, 3) with `intensity` (N,) or "
                       "(H, W).\n\n") +
           CLOUD_ARGUMENTS_DOC)
              .c_str());
  // Header members first, then one view property per column of this cloud type, then the address
  // helper over the same column types.
  bindHeader(cls);
  bindColumn<otl::XYZICloud, otl::CartPoint>(cls, XYZ_DOC);
  bindColumn<otl::XYZICloud, otl::IntensityValue>(cls, INTENSITY_DOC);
  bindColumnAddress<otl::XYZICloud, otl::CartPoint, otl::IntensityValue>(cls);
}

void bindPolarCloud(py::module_& module) {
  py::class_<otl::PolarCloud> cls(
      module, "PolarCloud",
      "A sensor cloud of polar points (range, horizontal angle, vertical angle) with "
      "intensities, stored as columns.");
  // The same as XYZICloud, with the polar column in place of xyz; the defaults give no explicit
  // organisation, an empty sensor id and a zero sequence and timestamp.
  cls.def(py::init([](py::object const& polar, py::object const& intensity,
                      py::object const& height, py::object const& width, std::string sensorId,
                      std::uint64_t sequence, std::uint64_t timestampNs) {
            return makeCloud<otl::PolarCloud>(height, width, std::move(sensorId), sequence,
                                              timestampNs, columnArray<otl::PolarPoint>(polar),
                                              columnArray<otl::IntensityValue>(intensity));
          }),
          py::arg("polar"), py::arg("intensity"), py::arg("height") = py::none(),
          py::arg("width") = py::none(), py::arg("sensor_id") = "", py::arg("sequence") = 0,
          py::arg("timestamp_ns") = 0,
          (std::string("A cloud of the points `polar` (N, 3) or (H, W, 3), each (range, "
                       "horizontal angle, vertical angle), with `intensity` (N,) or (H, W).\n\n") +
           CLOUD_ARGUMENTS_DOC)
              .c_str());
  bindHeader(cls);
  bindColumn<otl::PolarCloud, otl::PolarPoint>(cls, POLAR_DOC);
  // The range and angle properties are strided views into the same polar column as the `polar`
  // property.
  bindPolarComponents(cls);
  bindColumn<otl::PolarCloud, otl::IntensityValue>(cls, INTENSITY_DOC);
  bindColumnAddress<otl::PolarCloud, otl::PolarPoint, otl::IntensityValue>(cls);
}

void bindCombinedCloud(py::module_& module) {
  py::class_<otl::CombinedCloud> cls(
      module, "CombinedCloud",
      "A sensor cloud with both Cartesian and polar coordinates of every point and its "
      "intensity, stored as columns.");
  // Three columns here; organised arrays among xyz, polar and intensity must all agree on (H, W).
  cls.def(py::init([](py::object const& xyz, py::object const& polar, py::object const& intensity,
                      py::object const& height, py::object const& width, std::string sensorId,
                      std::uint64_t sequence, std::uint64_t timestampNs) {
            return makeCloud<otl::CombinedCloud>(height, width, std::move(sensorId), sequence,
                                                 timestampNs, columnArray<otl::CartPoint>(xyz),
                                                 columnArray<otl::PolarPoint>(polar),
                                                 columnArray<otl::IntensityValue>(intensity));
          }),
          py::arg("xyz"), py::arg("polar"), py::arg("intensity"), py::arg("height") = py::none(),
          py::arg("width") = py::none(), py::arg("sensor_id") = "", py::arg("sequence") = 0,
          py::arg("timestamp_ns") = 0,
          (std::string("A cloud of the points `xyz` and `polar` (each (N, 3) or (H, W, 3)) with "
                       "`intensity` (N,) or (H, W).\n\n") +
           CLOUD_ARGUMENTS_DOC)
              .c_str());
  bindHeader(cls);
  bindColumn<otl::CombinedCloud, otl::CartPoint>(cls, XYZ_DOC);
  bindColumn<otl::CombinedCloud, otl::PolarPoint>(cls, POLAR_DOC);
  bindPolarComponents(cls);
  bindColumn<otl::CombinedCloud, otl::IntensityValue>(cls, INTENSITY_DOC);
  bindColumnAddress<otl::CombinedCloud, otl::CartPoint, otl::PolarPoint, otl::IntensityValue>(cls);
}

}  // namespace

// Registers the three sensor cloud classes, then the PCL clouds declared in pcl_clouds.h.
void bindClouds(py::module_& module) {
  bindXYZICloud(module);
  bindPolarCloud(module);
  bindCombinedCloud(module);
  bindPclClouds(module);
}

}  // namespace ostrel::python
