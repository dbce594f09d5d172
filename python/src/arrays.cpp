/*
 * Converts Python values, with checks, to NumPy arrays, Eigen vectors and matrices and single
 * numbers; each refusal raises TypeError or ValueError with the argument's name. floatArray and
 * finiteValues both start from asArray, which passes arrays through and sends anything else to
 * numpy.asarray. finiteValues first tries a flat tuple or list of exact Python ints and floats
 * without NumPy. Otherwise it checks dtype and shape, copies into doubles and refuses NaN or
 * infinity. vector3 and matrix3 are built on it.
 */
#include "arrays.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <utility>

namespace py = pybind11;

namespace ostrel::python {

py::array asArray(py::handle value) {
  if (py::isinstance<py::array>(value)) return py::reinterpret_borrow<py::array>(value);
  return py::module_::import("numpy").attr("asarray")(value);
}

std::string shapeText(py::array const& array) {
  std::ostringstream text;
  text << "(";
  for (py::ssize_t i = 0; i < array.ndim(); ++i) {
    text << (i == 0 ? "" : ", ") << array.shape(i);
  }
  // A one-dimensional shape gets Python's trailing comma: (5) prints as "(5,)", (5, 3) as "(5, 3)"
  // and a 0-d array as "()".
  text << (array.ndim() == 1 ? ",)" : ")");
  return text.str();
}

py::array floatArray(py::handle value, char const* name) {
  py::array array = asArray(value);
  // Kind 'f' is any floating dtype; ints are refused here rather than converted.
  if (array.dtype().kind() != 'f') {
    throw py::type_error(std::string(name) + " must hold floating-point numbers, got dtype " +
                         py::str(array.dtype()).cast<std::string>());
  }
  if ((array.flags() & py::array::c_style) == 0) {
    throw py::value_error(std::string(name) +
                          " must be C-contiguous (numpy.ascontiguousarray makes a copy that is)");
  }
  // float32 and float64 pass unchanged; another floating dtype, such as float16, is copied to
  // float32 by astype.
  if (py::isinstance<py::array_t<float>>(array) || py::isinstance<py::array_t<double>>(array)) {
    return array;
  }
  return array.attr("astype")("float32");
}

namespace {

/// The numbers of a flat tuple or list of `count` Python ints and floats,
/// read without going through NumPy (the common case of a small literal such
/// as a position); nothing when `value` is anything else.
std::optional<std::vector<double>> plainNumbers(py::handle value, py::ssize_t count) {
  if (!py::isinstance<py::tuple>(value) && !py::isinstance<py::list>(value)) return std::nullopt;
  py::sequence const items = py::reinterpret_borrow<py::sequence>(value);
  if (static_cast<py::ssize_t>(items.size()) != count) return std::nullopt;
  std::vector<double> numbers;
  numbers.reserve(static_cast<std::size_t>(count));
  for (py::handle item : items) {
    // The exact checks refuse bool, a subclass of int, and every other subclass; these then take
    // the NumPy path.
    if (!PyFloat_CheckExact(item.ptr()) && !PyLong_CheckExact(item.ptr())) return std::nullopt;
    double const number = PyFloat_AsDouble(item.ptr());
    // -1.0 is also a valid number, so only a pending Python error marks failure, such as an int
    // too large for a double. The error is cleared and the NumPy path decides.
    if (number == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      return std::nullopt;
    }
    numbers.push_back(number);
  }
  return numbers;
}

void requireFinite(std::vector<double> const& values, char const* name) {
  for (double const v : values) {
    if (!std::isfinite(v)) {
      throw py::value_error(std::string(name) + " must be finite, got " + std::to_string(v));
    }
  }
}

}  // namespace

std::vector<double> finiteValues(py::handle value, char const* name,
                                 std::vector<py::ssize_t> const& shape) {
  // Only a one-dimensional shape has the tuple and list shortcut.
  if (shape.size() == 1) {
    if (std::optional<std::vector<double>> numbers = plainNumbers(value, shape[0])) {
      requireFinite(*numbers, name);
      return std::move(*numbers);
    }
  }
  py::array array = asArray(value);
  char const kind = array.dtype().kind();
  // Bool ('b'), complex and object dtypes are refused; signed and unsigned ints are accepted.
  if (kind != 'f' && kind != 'i' && kind != 'u') {
    throw py::type_error(std::string(name) + " must hold real numbers, got dtype " +
                         py::str(array.dtype()).cast<std::string>());
  }
  bool sameShape = array.ndim() == static_cast<py::ssize_t>(shape.size());
  for (std::size_t i = 0; sameShape && i < shape.size(); ++i) {
    sameShape = array.shape(static_cast<py::ssize_t>(i)) == shape[i];
  }
  if (!sameShape) {
    std::ostringstream expected;
    expected << "(";
    for (std::size_t i = 0; i < shape.size(); ++i) expected << (i == 0 ? "" : ", ") << shape[i];
    expected << (shape.size() == 1 ? ",)" : ")");
    throw py::value_error(std::string(name) + " must have shape " + expected.str() + ", got " +
                          shapeText(array));
  }
  // forcecast converts int data to double and c_style makes the copy row-major, so data() to
  // data() + size() lists the values in NumPy order.
  auto const numbers = py::array_t<double, py::array::c_style | py::array::forcecast>(array);
  std::vector<double> values(numbers.data(), numbers.data() + numbers.size());
  requireFinite(values, name);
  return values;
}

Eigen::Vector3f vector3(py::handle value, char const* name) {
  std::vector<double> const v = finiteValues(value, name, {3});
  return Eigen::Vector3d(v[0], v[1], v[2]).cast<float>();
}

Eigen::Matrix3f matrix3(py::handle value, char const* name) {
  std::vector<double> const v = finiteValues(value, name, {3, 3});
  // A row-major map keeps the NumPy rows as rows: [[1, 2, 3], [4, 5, 6], [7, 8, 9]] gives a first
  // row of 1, 2, 3.
  return Eigen::Map<Eigen::Matrix<double, 3, 3, Eigen::RowMajor> const>(v.data()).cast<float>();
}

double finiteNumber(py::handle value, char const* name) {
  // numpy.number admits NumPy scalars such as numpy.float32 alongside Python floats and ints.
  if (!py::isinstance<py::float_>(value) && !py::isinstance<py::int_>(value) &&
      !py::isinstance(value, py::module_::import("numpy").attr("number"))) {
    throw py::type_error(std::string(name) + " must be a real number, got " +
                         py::str(py::type::of(value).attr("__name__")).cast<std::string>());
  }
  double const number = value.cast<double>();
  if (!std::isfinite(number)) {
    throw py::value_error(std::string(name) + " must be finite, got " + std::to_string(number));
  }
  return number;
}

}  // namespace ostrel::python
