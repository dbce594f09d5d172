// The areas of the compiled module `ostrel._ostrel`; each adds its classes
// and functions to the module in its own source.
#pragma once

#include <pybind11/pybind11.h>

namespace ostrel::python {

/// The exception classes every area raises.
void bindErrors(pybind11::module_& module);

/// Sensor clouds, their NumPy views, PCL clouds and the converter.
void bindClouds(pybind11::module_& module);

/// Poses and the transform manager.
void bindTransforms(pybind11::module_& module);

/// Tracked-object state and the overlap matrix.
void bindState(pybind11::module_& module);

/// Sequence check, IP address operations, newline delimiting and settings
/// conversion.
void bindTools(pybind11::module_& module);

}  // namespace ostrel::python
