// Tracked-object state, its overlap and distance, and the overlap matrix.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <ostrel/core/state.h>
#include <ostrel/core/state_overlap.h>

#include "arrays.h"
#include "bindings.h"

namespace py = pybind11;

namespace ostrel::python {

namespace {

using core::State;

/// A 3-D estimate from its mean and optional covariance (zero when absent).
boost::optional<Gaussian<float, 3>> estimate3(py::handle mean, py::handle covariance,
                                              char const* meanName, char const* covarianceName) {
  // An absent mean makes the whole component absent. A covariance given without its mean is
  // rejected rather than ignored: for example, State(velocity_covariance=c) raises
  // "velocity_covariance needs velocity".
  if (mean.is_none()) {
    if (!covariance.is_none()) {
      throw py::value_error(std::string(covarianceName) + " needs " + meanName);
    }
    return boost::none;
  }
  Gaussian<float, 3> estimate;
  estimate.mean = vector3(mean, meanName);
  // .eval() turns Zero() into a concrete Matrix3f, so both branches of the conditional have the
  // same type as matrix3's result.
  estimate.covariance =
      covariance.is_none() ? Eigen::Matrix3f::Zero().eval() : matrix3(covariance, covarianceName);
  return estimate;
}

/// A 1-D estimate from its mean and optional variance (zero when absent).
boost::optional<Gaussian<float, 1>> estimate1(py::handle mean, py::handle variance,
                                              char const* meanName, char const* varianceName) {
  if (mean.is_none()) {
    if (!variance.is_none())
      throw py::value_error(std::string(varianceName) + " needs " + meanName);
    return boost::none;
  }
  Gaussian<float, 1> estimate;
  // A 1-D Gaussian keeps its value in element 0 of the mean and in element (0, 0) of the
  // covariance.
  estimate.mean(0) = static_cast<float>(finiteNumber(mean, meanName));
  estimate.covariance(0, 0) =
      variance.is_none() ? 0.0f : static_cast<float>(finiteNumber(variance, varianceName));
  return estimate;
}

// Components are built in argument order, so an error in position is reported before any error in
// velocity, and box checks come last.
State makeState(py::handle position, py::handle velocity, py::handle acceleration,
                py::handle heading, py::handle headingRate, py::handle dimensions,
                py::handle anchor, py::handle positionCovariance, py::handle velocityCovariance,
                py::handle accelerationCovariance, py::handle headingVariance,
                py::handle headingRateVariance) {
  State state;
  state.position = estimate3(position, positionCovariance, "position", "position_covariance");
  state.velocity = estimate3(velocity, velocityCovariance, "velocity", "velocity_covariance");
  state.acceleration =
      estimate3(acceleration, accelerationCovariance, "acceleration", "acceleration_covariance");
  state.heading = estimate1(heading, headingVariance, "heading", "heading_variance");
  state.headingRate =
      estimate1(headingRate, headingRateVariance, "heading_rate", "heading_rate_variance");
  // No dimensions means no box at all; an anchor given alone is rejected.
  if (dimensions.is_none()) {
    if (!anchor.is_none()) throw py::value_error("anchor needs dimensions");
    return state;
  }
  Eigen::Vector3f const size = vector3(dimensions, "dimensions");
  // Zero sizes are allowed and only negatives fail: (4, 0, 1.5) passes, while (4, -1, 1.5) raises
  // ValueError.
  if ((size.array() < 0.0f).any()) {
    throw py::value_error("dimensions (length, width, height) must not be negative");
  }
  // A missing anchor means an offset of zero from the box centre.
  Eigen::Vector3f const offset =
      anchor.is_none() ? Eigen::Vector3f::Zero().eval() : vector3(anchor, "anchor");
  // The anchor is stored in the Trackable frame inside dimensions, which is why it cannot exist
  // without a box.
  state.dimensions.emplace(size.x(), size.y(), size.z(),
                           otl::Cart<float, frames::Trackable>{offset.x(), offset.y(), offset.z()});
  return state;
}

// The 3-D getters return NumPy arrays of the mean or covariance; an absent component gives None.
py::object meanOf(boost::optional<Gaussian<float, 3>> const& estimate) {
  if (!estimate) return py::none();
  return toNumpy(estimate->mean);
}

py::object covarianceOf(boost::optional<Gaussian<float, 3>> const& estimate) {
  if (!estimate) return py::none();
  return toNumpy(estimate->covariance);
}

// The 1-D overloads return the single stored element as a Python float, or None.
py::object meanOf(boost::optional<Gaussian<float, 1>> const& estimate) {
  if (!estimate) return py::none();
  return py::float_(estimate->mean(0));
}

py::object varianceOf(boost::optional<Gaussian<float, 1>> const& estimate) {
  if (!estimate) return py::none();
  return py::float_(estimate->covariance(0, 0));
}

// The order of this array is the order documented for State.values. Adding or moving a field means
// changing the array, the size 20 below and the docstring together.
py::array_t<float> valuesOf(State const& state) {
  core::StateValues const v(state);
  float const fields[] = {v.x,         v.y,         v.z,       v.vx,      v.vy,
                          v.vz,        v.ax,        v.ay,      v.az,      v.centroidX,
                          v.centroidY, v.centroidZ, v.length,  v.width,   v.height,
                          v.anchorX,   v.anchorY,   v.anchorZ, v.heading, v.headingRate};
  py::array_t<float> out(20);
  std::copy(std::begin(fields), std::end(fields), out.mutable_data());
  return out;
}

// Each State is copied out of its Python object, so the overlap computation can later run with the
// GIL released without touching Python objects. A wrong item raises a TypeError that names the
// collection and the item's type, for example "tracks must hold only ostrel.State objects, got
// dict".
std::vector<State> statesFrom(py::iterable const& states, char const* name) {
  std::vector<State> out;
  for (py::handle item : states) {
    if (!py::isinstance<State>(item)) {
      throw py::type_error(std::string(name) + " must hold only ostrel.State objects, got " +
                           py::str(py::type::of(item).attr("__name__")).cast<std::string>());
    }
    out.push_back(item.cast<State const&>());
  }
  return out;
}

// Tracks become rows and detections become columns, so the result has shape (len(tracks),
// len(detections)).
py::array_t<double> overlapMatrix(py::iterable const& tracks, py::iterable const& detections) {
  std::vector<State> const rows = statesFrom(tracks, "tracks");
  std::vector<State> const columns = statesFrom(detections, "detections");
  Eigen::MatrixXd matrix;
  {
    // Only the pure C++ computation runs without the GIL; the matrix is turned into a NumPy array
    // after the GIL is taken back.
    py::gil_scoped_release release;
    matrix = core::overlapMatrix(rows, columns);
  }
  return toNumpy(matrix);
}

}  // namespace

// Keyword defaults of None let any subset of components be given; the covariances and variances
// are keyword-only arguments.
void bindState(py::module_& module) {
  py::class_<State>(
      module, "State",
      "The state of a tracked object: Gaussian estimates of position, velocity and "
      "acceleration (3-D), heading and heading rate (radians, radians per time unit), and its "
      "box. Every component may be absent (None).")
      .def(py::init(&makeState), py::arg("position") = py::none(), py::arg("velocity") = py::none(),
           py::arg("acceleration") = py::none(), py::arg("heading") = py::none(),
           py::arg("heading_rate") = py::none(), py::arg("dimensions") = py::none(),
           py::arg("anchor") = py::none(), py::kw_only(),
           py::arg("position_covariance") = py::none(), py::arg("velocity_covariance") = py::none(),
           py::arg("acceleration_covariance") = py::none(),
           py::arg("heading_variance") = py::none(), py::arg("heading_rate_variance") = py::none(),
           "A state from the means of its components: `position`, `velocity`, `acceleration` "
           "as 3-vectors, `heading` and `heading_rate` as numbers, `dimensions` as (length, "
           "width, height) and `anchor`, the position point's offset from the box centre in "
           "the object's frame, as (x, y, z). Covariances (3 × 3) and variances are keyword "
           "arguments, zero when not given.\n\n"
           "Raises TypeError for non-numbers, ValueError for a wrong shape, a NaN or infinity, "
           "negative dimensions, or a covariance, variance or anchor without its component.")
      .def_property_readonly(
          "position", [](State const& s) { return meanOf(s.position); }, "Position mean or None.")
      .def_property_readonly(
          "velocity", [](State const& s) { return meanOf(s.velocity); }, "Velocity mean or None.")
      .def_property_readonly(
          "acceleration", [](State const& s) { return meanOf(s.acceleration); },
          "Acceleration mean or None.")
      .def_property_readonly(
          "position_covariance", [](State const& s) { return covarianceOf(s.position); },
          "Position covariance (3 × 3) or None.")
      .def_property_readonly(
          "velocity_covariance", [](State const& s) { return covarianceOf(s.velocity); },
          "Velocity covariance (3 × 3) or None.")
      .def_property_readonly(
          "acceleration_covariance", [](State const& s) { return covarianceOf(s.acceleration); },
          "Acceleration covariance (3 × 3) or None.")
      .def_property_readonly(
          "heading", [](State const& s) { return meanOf(s.heading); }, "Heading mean or None.")
      .def_property_readonly(
          "heading_rate", [](State const& s) { return meanOf(s.headingRate); },
          "Heading-rate mean or None.")
      .def_property_readonly(
          "heading_variance", [](State const& s) { return varianceOf(s.heading); },
          "Heading variance or None.")
      .def_property_readonly(
          "heading_rate_variance", [](State const& s) { return varianceOf(s.headingRate); },
          "Heading-rate variance or None.")
      .def_property_readonly(
          "dimensions",
          [](State const& s) -> py::object {
            // Returns a plain tuple of floats rather than an array.
            if (!s.dimensions) return py::none();
            return py::make_tuple(s.dimensions->length, s.dimensions->width, s.dimensions->height);
          },
          "(length, width, height) or None.")
      .def_property_readonly(
          "anchor",
          [](State const& s) -> py::object {
            // The anchor is stored inside dimensions, so without a box the anchor reads as None
            // even when a position is set.
            if (!s.dimensions) return py::none();
            auto const& a = s.dimensions->anchor;
            return py::make_tuple(a.x, a.y, a.z);
          },
          "(x, y, z) offset of the position from the box centre, or None without dimensions.")
      .def(
          "centroid", [](State const& s) { return toNumpy(s.centroid()); },
          "The box centre (NaN without a position).")
      .def(
          "corners",
          [](State const& s) {
            // Fills a 4 × 2 float32 array row by row, with x in column 0 and y in column 1, in the
            // order getCorners2D returns the corners.
            core::Corners2D const corners = s.getCorners2D();
            py::array_t<float> out({4, 2});
            for (py::ssize_t i = 0; i < 4; ++i) {
              out.mutable_at(i, 0) = corners[static_cast<std::size_t>(i)].x();
              out.mutable_at(i, 1) = corners[static_cast<std::size_t>(i)].y();
            }
            return out;
          },
          "The footprint corners front-left, front-right, rear-right, rear-left (4 × 2).")
      .def("overlap", &State::overlap, py::arg("other"),
           "Intersection over union of the two box footprints on the ground plane.")
      .def("distance", &State::distance, py::arg("other"),
           "The smallest distance from a corner of either footprint to the other footprint.")
      .def("values", &valuesOf,
           "The 20 StateValues as float32: x, y, z, vx, vy, vz, ax, ay, az, centroid x, y, z, "
           "length, width, height, anchor x, y, z, heading, heading rate (0 for an absent "
           "component).")
      .def("__str__", [](State const& s) {
        // Uses State's stream operator, so str() shows whatever that operator writes.
        std::ostringstream text;
        text << s;
        return text.str();
      });

  // Takes any iterables and consumes each one once, so generators are accepted as well as lists.
  module.def("overlap_matrix", &overlapMatrix, py::arg("tracks"), py::arg("detections"),
             "The N × M float64 matrix of State.overlap between every track (row) and every "
             "detection (column), each footprint worked out once. The GIL is released while it "
             "is computed.\n\n"
             "Raises TypeError when an item is not an ostrel.State.");
}

}  // namespace ostrel::python
