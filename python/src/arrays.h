// Checked conversions between NumPy arrays and the kit's fixed-size values:
// every refusal names the argument and says what was expected.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <Eigen/Core>

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel::python {

/// `value` as a NumPy array (lists and tuples are converted).
pybind11::array asArray(pybind11::handle value);

/// The shape of `array` as text, "(5, 3)".
std::string shapeText(pybind11::array const& array);

/// `value` as a C-contiguous array of float32 or float64 (other
/// floating-point dtypes are converted to float32).
/// @throws pybind11::type_error when the data are not floating point.
/// @throws pybind11::value_error when the array is not C-contiguous.
pybind11::array floatArray(pybind11::handle value, char const* name);

/// `value` as `count` finite numbers in double precision, of any numeric
/// dtype.
/// @throws pybind11::type_error when the values are not numbers.
/// @throws pybind11::value_error for another shape or a NaN or infinity.
std::vector<double> finiteValues(pybind11::handle value, char const* name,
                                 std::vector<pybind11::ssize_t> const& shape);

/// `value` as a 3-vector of finite numbers.
Eigen::Vector3f vector3(pybind11::handle value, char const* name);

/// `value` as a 3 × 3 matrix of finite numbers (row-major as NumPy writes it).
Eigen::Matrix3f matrix3(pybind11::handle value, char const* name);

/// `value` as one finite number.
/// @throws pybind11::type_error when it is not a real number.
/// @throws pybind11::value_error for a NaN or infinity.
double finiteNumber(pybind11::handle value, char const* name);

/// A NumPy copy of `matrix`, row-major.
template <class Matrix>
pybind11::array_t<typename Matrix::Scalar> toNumpy(Matrix const& matrix) {
  using Scalar = typename Matrix::Scalar;
  if constexpr (Matrix::ColsAtCompileTime == 1) {
    pybind11::array_t<Scalar> out(static_cast<pybind11::ssize_t>(matrix.rows()));
    for (Eigen::Index i = 0; i < matrix.rows(); ++i) out.mutable_at(i) = matrix(i, 0);
    return out;
  } else {
    pybind11::array_t<Scalar> out({static_cast<pybind11::ssize_t>(matrix.rows()),
                                   static_cast<pybind11::ssize_t>(matrix.cols())});
    for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
      for (Eigen::Index c = 0; c < matrix.cols(); ++c) out.mutable_at(r, c) = matrix(r, c);
    }
    return out;
  }
}

}  // namespace ostrel::python
