#include "errors.h"

#include <pybind11/pybind11.h>

#include <ostrel/core/transform_manager.h>
#include <ostrel/otl/cloud_errors.h>

#include "bindings.h"

namespace py = pybind11;

namespace ostrel::python {

namespace {

// The TransformError class; the module keeps it for the life of the process.
py::handle transformErrorType;

}  // namespace

TransformFailure::TransformFailure(int status, std::string const& message)
    : std::runtime_error(message), status_(status) {}

char const* transformStatusName(int status) noexcept {
  switch (status) {
    case TransformManager::Success:
      return "Success";
    case TransformManager::NoFrames:
      return "NoFrames";
    case TransformManager::NotFound:
      return "NotFound";
    case TransformManager::OutOfRange:
      return "OutOfRange";
    case TransformManager::ExceptionCaught:
      return "ExceptionCaught";
    default:
      return "Unknown";
  }
}

void bindErrors(py::module_& module) {
  // The cloud errors keep the kit's texts; both are bad values, so
  // ValueError subclasses.
  py::register_exception<otl::MismatchedSlices>(module, "MismatchedSlices", PyExc_ValueError)
      .doc() = "The columns of a cloud hold different numbers of points.";
  py::register_exception<otl::InvalidOrganized>(module, "InvalidOrganized", PyExc_ValueError)
      .doc() = "A cloud's height × width differs from its number of points.";
  py::register_exception<SettingsConversionFailure>(module, "SettingsConversionError",
                                                    PyExc_RuntimeError)
      .doc() = "The settings converter refused its input; the message is the converter's own.";

  // TransformError carries the result code as `status` (its name) and `code`
  // (its number), so it needs a translator of its own.
  // Kept for the life of the process: the class must outlive every raise,
  // and a static object would be released after the interpreter is gone.
  auto* const transformError =
      new py::exception<TransformFailure>(module, "TransformError", PyExc_LookupError);
  transformError->doc() =
      "A transform-manager operation failed. `status` names the result code "
      "(\"NoFrames\", \"NotFound\", \"OutOfRange\", \"ExceptionCaught\"), `code` is its number.";
  transformErrorType = *transformError;
  py::register_exception_translator([](std::exception_ptr pending) {
    try {
      if (pending) std::rethrow_exception(pending);
    } catch (TransformFailure const& failure) {
      py::object instance = transformErrorType(failure.what());
      instance.attr("status") = transformStatusName(failure.status());
      instance.attr("code") = failure.status();
      PyErr_SetObject(transformErrorType.ptr(), instance.ptr());
    }
  });
}

}  // namespace ostrel::python
