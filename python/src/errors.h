// Failures the bindings raise as the package's own Python exceptions.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel::python {

/// A transform-manager operation answered with a result code other than
/// success; raised in Python as `ostrel.TransformError` whose `status` names
/// the code.
class TransformFailure : public std::runtime_error {
 public:
  TransformFailure(int status, std::string const& message);

  /// The manager's result code.
  int status() const noexcept { return status_; }

 private:
  int status_;
};

/// The settings converter reported a failure; raised in Python as
/// `ostrel.SettingsConversionError` with the converter's message.
class SettingsConversionFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The name of a transform-manager result code ("NotFound", ...).
char const* transformStatusName(int status) noexcept;

}  // namespace ostrel::python
