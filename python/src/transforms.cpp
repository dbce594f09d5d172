// Poses and the transform manager.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <ostrel/core/pose.h>
#include <ostrel/core/transform_manager.h>
#include <ostrel/settings/settings_manager.h>

#include "arrays.h"
#include "bindings.h"
#include "errors.h"

namespace py = pybind11;

namespace ostrel::python {

namespace {

using Method = TransformManager::InterpolationMethod;

/// The orientation argument: (w, x, y, z) as stored, or a 3 × 3 rotation.
Eigen::Quaternionf orientationFrom(py::handle value) {
  // A tuple or list of exactly four items is always read as (w, x, y, z), even before looking at
  // its array shape. Nested rows such as [[…], […], […]] have length 3 and so go on to the matrix
  // test.
  bool const flat =
      (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)) && py::len(value) == 4;
  // Any other value whose array form is two-dimensional is treated as a rotation matrix.
  // Everything else falls through to the four-number path, which rejects wrong shapes.
  if (!flat && asArray(value).ndim() == 2) {
    Eigen::Matrix3f const rotation = matrix3(value, "orientation");
    bool const orthonormal =
        (rotation.transpose() * rotation - Eigen::Matrix3f::Identity()).cwiseAbs().maxCoeff() <
        1e-4f;
    // A determinant at or below zero rejects reflections. For example, diag(1, 1, −1) is
    // orthonormal but has determinant −1.
    if (!orthonormal || rotation.determinant() <= 0.0f) {
      throw py::value_error("orientation must be a rotation matrix (orthonormal, determinant +1)");
    }
    // Eigen builds a unit quaternion from the accepted rotation matrix, so a matrix input never
    // gives a non-unit orientation.
    return Eigen::Quaternionf(rotation);
  }
  // Eigen's four-scalar constructor takes w first, matching the Python order, even though Eigen
  // stores the coefficients as x, y, z, w. The doubles are narrowed to float and are not
  // normalised.
  std::vector<double> const wxyz = finiteValues(value, "orientation", {4});
  return Eigen::Quaternionf(static_cast<float>(wxyz[0]), static_cast<float>(wxyz[1]),
                            static_cast<float>(wxyz[2]), static_cast<float>(wxyz[3]));
}

py::array_t<float> wxyzOf(Eigen::Quaternionf const& q) {
  // The components are read by name and packed w-first, because Eigen's own coefficient order
  // would put w last.
  return toNumpy(Eigen::Vector4f(q.w(), q.x(), q.y(), q.z()));
}

// makePose and the property setters use the same converters (vector3, orientationFrom), so the
// constructor and attribute assignment accept and reject the same inputs.
Pose makePose(py::handle position, py::handle orientation, std::int64_t timestamp) {
  Pose pose;
  pose.position = vector3(position, "position");
  pose.orientation = orientationFrom(orientation);
  pose.timestamp = timestamp;
  return pose;
}

Pose poseFromYPR(py::handle position, py::handle ypr, std::int64_t timestamp, bool intrinsic) {
  Pose pose;
  pose.position = vector3(position, "position");
  Eigen::Vector3f const angles = vector3(ypr, "ypr");
  // The flag only selects the conversion function: intrinsic for from_intrinsic_ypr and extrinsic
  // for from_extrinsic_ypr.
  pose.orientation = intrinsic ? rotationIntrinsicYPRToQuaternion(angles)
                               : rotationExtrinsicYPRToQuaternion(angles);
  pose.timestamp = timestamp;
  return pose;
}

void bindPose(py::module_& module) {
  py::class_<Pose>(module, "Pose",
                   "A rigid placement: position, orientation quaternion and time stamp.\n\n"
                   "Orientations are given and read as (w, x, y, z) and used as stored (never "
                   "normalised). Yaw-pitch-roll triples are radians (yaw about Z, pitch about Y, "
                   "roll about X); intrinsic means R = Rz·Ry·Rx, extrinsic R = Rx·Ry·Rz.")
      .def(py::init(&makePose), py::arg("position") = py::make_tuple(0.0, 0.0, 0.0),
           py::arg("orientation") = py::make_tuple(1.0, 0.0, 0.0, 0.0), py::arg("timestamp") = 0,
           "A pose at `position` (3 numbers) turned by `orientation`, either (w, x, y, z) or a "
           "3 × 3 rotation matrix, holding at `timestamp`.\n\n"
           "Raises TypeError for non-numbers and ValueError for a wrong shape, a NaN or "
           "infinity, or a matrix that is not a rotation.")
      .def_static(
          "from_intrinsic_ypr",
          [](py::handle position, py::handle ypr, std::int64_t timestamp) {
            // Both static constructors share poseFromYPR and differ only in the convention flag.
            return poseFromYPR(position, ypr, timestamp, true);
          },
          py::arg("position"), py::arg("ypr"), py::arg("timestamp") = 0,
          "The pose at `position` turned by the intrinsic (yaw, pitch, roll) `ypr`.")
      .def_static(
          "from_extrinsic_ypr",
          [](py::handle position, py::handle ypr, std::int64_t timestamp) {
            return poseFromYPR(position, ypr, timestamp, false);
          },
          py::arg("position"), py::arg("ypr"), py::arg("timestamp") = 0,
          "The pose at `position` turned by the extrinsic (yaw, pitch, roll) `ypr`.")
      .def_property(
          "position", [](Pose const& pose) { return toNumpy(pose.position); },
          [](Pose& pose, py::handle value) { pose.position = vector3(value, "position"); },
          "x, y, z as a float32 array (a copy).")
      .def_property(
          "orientation", [](Pose const& pose) { return wxyzOf(pose.orientation); },
          [](Pose& pose, py::handle value) { pose.orientation = orientationFrom(value); },
          "The quaternion as a float32 array (w, x, y, z) (a copy).")
      .def_readwrite("timestamp", &Pose::timestamp, "Time at which the pose holds.")
      .def(
          "matrix", [](Pose const& pose) { return toNumpy(pose.toTransform()); },
          "The 4 × 4 transform [R | position] as float32, acting on column vectors.")
      .def(
          "inverse_matrix", [](Pose const& pose) { return toNumpy(pose.toInverseTransform()); },
          "The 4 × 4 transform [Rᵀ | −Rᵀ·position].")
      .def("inverse", &Pose::toInversePose,
           "The inverse placement, with this pose's timestamp; a non-unit orientation gives the "
           "nearest rotation.")
      .def(
          "intrinsic_ypr", [](Pose const& pose) { return toNumpy(pose.toRotationIntrinsicYPR()); },
          "(yaw, pitch, roll) of the orientation, intrinsic convention.")
      .def(
          "extrinsic_ypr", [](Pose const& pose) { return toNumpy(pose.toRotationExtrinsicYPR()); },
          "(yaw, pitch, roll) of the orientation, extrinsic convention; in gimbal lock the yaw "
          "is 0 and the whole turn goes into roll.")
      .def("__repr__", [](Pose const& pose) {
        // The stream uses its default six significant digits, so the repr can round values such as
        // 0.1234567 and does not round-trip exactly.
        std::ostringstream text;
        text << "Pose(position=(" << pose.position.x() << ", " << pose.position.y() << ", "
             << pose.position.z() << "), orientation=(" << pose.orientation.w() << ", "
             << pose.orientation.x() << ", " << pose.orientation.y() << ", " << pose.orientation.z()
             << "), timestamp=" << pose.timestamp << ")";
        return text.str();
      });
}

// Names are compared exactly and case-sensitively. The callers convert the method name before
// releasing the GIL, so a bad name raises ValueError before any lookup runs.
Method methodFrom(std::string const& name) {
  if (name == "most_recent") return TransformManager::MostRecent;
  if (name == "interpolated") return TransformManager::Interpolated;
  if (name == "extrapolated") return TransformManager::Extrapolated;
  throw py::value_error(
      "method must be \"most_recent\", \"interpolated\" or \"extrapolated\", got \"" + name + "\"");
}

/// Raises TransformError for any status but success.
void require(int status, std::string const& what) {
  // Any status other than Success raises TransformFailure, which keeps the status code and appends
  // its name to the message.
  if (status != TransformManager::Success) {
    throw TransformFailure(status, what + ": " + transformStatusName(status));
  }
}

Pose getTransform(TransformManager const& manager, std::string const& from, std::string const& to,
                  long time, std::string const& methodName) {
  Method const method = methodFrom(methodName);
  Pose pose;
  int status = 0;
  {
    // The lookup runs without the GIL. The manager is only read, and the result lands in the local
    // pose.
    py::gil_scoped_release release;
    status = manager.getTransform(from, to, time, method, pose);
  }
  // The status is tested here as well, so the long message string is built only when the lookup
  // failed, not on every successful call.
  if (status != TransformManager::Success) {
    require(status, "no transform from '" + from + "' to '" + to + "' at time " +
                        std::to_string(time) + " (" + methodName + ")");
  }
  return pose;
}

/// Mean seconds of one `getTransform` call, timed in C++ over `repeats`
/// passes through `times`; the benchmarks compare it with the same lookups
/// made from Python.
double timeGetTransform(TransformManager const& manager, std::string const& from,
                        std::string const& to, std::vector<long> const& times,
                        std::string const& methodName, int repeats) {
  // The method is validated first, so an unknown method name is reported before an empty-input
  // error.
  Method const method = methodFrom(methodName);
  // After this check the divisor repeats × times.size() is never zero.
  if (repeats <= 0 || times.empty()) throw py::value_error("repeats and times must not be empty");
  int failures = 0;
  std::chrono::duration<double> elapsed{};
  {
    py::gil_scoped_release release;
    Pose pose;
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
      for (long const time : times) {
        // The comparison adds 0 or 1 per call. Failed lookups do not stop the loop, so the timing
        // always covers every pass, and the error is raised only afterwards.
        failures += manager.getTransform(from, to, time, method, pose) != TransformManager::Success;
      }
    }
    elapsed = std::chrono::steady_clock::now() - start;
  }
  if (failures != 0) throw py::value_error("a timed lookup failed");
  // For example, 2 repeats over 5 times taking 0.01 s in total gives 0.01 / 10 = 0.001 s per
  // lookup.
  return elapsed.count() / (static_cast<double>(repeats) * static_cast<double>(times.size()));
}

// The GIL is released for the whole body. If addXML or loadTransforms throws, the release guard's
// destructor reacquires the GIL before the exception reaches pybind11.
void loadTransforms(TransformManager& manager, std::string const& path, std::string const& root) {
  py::gil_scoped_release release;
  SettingsManager settings;
  settings.addXML(path);
  // An empty root leaves the settings at the document root; otherwise pathPush moves into the
  // given node before the transforms are read.
  if (!root.empty()) settings.pathPush(root);
  manager.loadTransforms(settings);
}

void saveTransforms(TransformManager const& manager, std::string const& path,
                    std::string const& root) {
  int status = 0;
  {
    py::gil_scoped_release release;
    SettingsManager settings;
    // An existing file is read first, so its other content survives the write. A missing file
    // starts from empty settings.
    if (std::filesystem::exists(path)) settings.addXML(path);
    if (!root.empty()) settings.pathPush(root);
    status = manager.storeTransforms(settings, true);
    // The file is written only after a successful store, so a failed save leaves the file
    // untouched.
    if (status == TransformManager::Success) settings.writeXML(path);
  }
  // require runs after the block has reacquired the GIL, so the exception is created and raised
  // with the GIL held.
  require(status, "nothing to save to '" + path + "'");
}

void bindTransformManager(py::module_& module) {
  py::class_<TransformManager>(
      module, "TransformManager",
      "Named coordinate frames joined by time-stamped transforms.\n\n"
      "set_transform(a, b, pose, t) records `pose` as the transform from frame a to frame b at "
      "time t (and its inverse back); get_transform composes the transforms along the one path "
      "between two frames. A transform that would close a loop is ignored with a warning. Time "
      "0 marks a static transform; each edge keeps ten seconds (1e10 time units) of history.\n\n"
      "Safe to share between threads; the GIL is released during every operation.")
      .def(py::init<>())
      .def(
          "set_transform",
          [](TransformManager& manager, std::string const& from, std::string const& to,
             Pose const& pose, long time) {
            // The lambda releases the GIL itself because pose and the frame names are already C++
            // values when it runs.
            py::gil_scoped_release release;
            manager.setTransform(from, to, pose, time);
          },
          py::arg("from_frame"), py::arg("to_frame"), py::arg("pose"), py::arg("time") = 0,
          "Records `pose` as the transform from `from_frame` to `to_frame` at `time`, creating "
          "the frames when needed.")
      .def("get_transform", &getTransform, py::arg("from_frame"), py::arg("to_frame"),
           py::arg("time") = 0, py::arg("method") = "most_recent",
           "The Pose from `from_frame` to `to_frame` at `time`; `method` is \"most_recent\", "
           "\"interpolated\" or \"extrapolated\".\n\n"
           "Raises ostrel.TransformError (status \"NoFrames\", \"NotFound\" or \"OutOfRange\") "
           "when there is no answer, ValueError for an unknown method.")
      .def(
          "frames",
          [](TransformManager const& manager) {
            // The returned vector is converted to a Python list after the lambda returns, by which
            // time the release guard has reacquired the GIL.
            py::gil_scoped_release release;
            return manager.getFrames();
          },
          "All frame names in order of creation.")
      .def(
          "remove_frame",
          [](TransformManager& manager, std::string const& frame) {
            int status = 0;
            {
              py::gil_scoped_release release;
              status = manager.removeFrame(frame);
            }
            // require runs outside the released block so the failure is raised with the GIL held.
            // remove_frame and rename_frame share this pattern.
            require(status, "cannot remove frame '" + frame + "'");
          },
          py::arg("frame"),
          "Removes `frame`; its former neighbours stay connected through static transforms.\n\n"
          "Raises ostrel.TransformError (status \"NotFound\") for an unknown frame.")
      .def(
          "rename_frame",
          [](TransformManager& manager, std::string const& current, std::string const& renamed) {
            int status = 0;
            {
              py::gil_scoped_release release;
              status = manager.updateFrameName(current, renamed);
            }
            require(status, "cannot rename frame '" + current + "' to '" + renamed + "'");
          },
          py::arg("current_name"), py::arg("new_name"),
          "Renames a frame.\n\n"
          "Raises ostrel.TransformError (status \"NotFound\") when there is no such frame or "
          "`new_name` is taken.")
      .def("load", &loadTransforms, py::arg("settings_path"), py::arg("root") = "",
           "Replaces every frame with the static transforms of the \"Transforms\" list below "
           "the node `root` (a dotted path, \"\" for the document root) of the XML settings "
           "file.\n\n"
           "Raises RuntimeError with the settings store's message for an unreadable file or "
           "record.")
      .def("save", &saveTransforms, py::arg("settings_path"), py::arg("root") = "",
           "Writes the newest transform of every directly connected pair as the "
           "\"Transforms\" list below the node `root` of the XML settings file, replacing an "
           "earlier list and keeping the rest of an existing file.\n\n"
           "Raises ostrel.TransformError (status \"NotFound\") when there are no frames.")
      .def("_time_get_transform", &timeGetTransform, py::arg("from_frame"), py::arg("to_frame"),
           py::arg("times"), py::arg("method"), py::arg("repeats"),
           "Benchmark aid: mean seconds of one lookup, timed in C++ over `repeats` passes "
           "through `times`.");
}

}  // namespace

// Pose is registered before TransformManager so that the manager's method signatures, which take
// and return Pose, name the Python type.
void bindTransforms(py::module_& module) {
  bindPose(module);
  bindTransformManager(module);
}

}  // namespace ostrel::python
