// Entry point of the compiled module behind the `ostrel` package.
#include <pybind11/pybind11.h>

#include "bindings.h"

PYBIND11_MODULE(_ostrel, module) {
  module.doc() =
      "Compiled core of the ostrel package: sensor clouds as NumPy views, PCL clouds, "
      "poses and transforms, tracked-object state and small tools. Import `ostrel`, "
      "not this module.";
  ostrel::python::bindErrors(module);
  ostrel::python::bindClouds(module);
  ostrel::python::bindTransforms(module);
  ostrel::python::bindState(module);
  ostrel::python::bindTools(module);
}
