#pragma once

#include <exception>

namespace ostrel::otl {

// Both errors are thrown from code that one shared library compiled and caught
// in another, so their type information is kept visible. (Spelt as a GNU
// attribute: the formatter misreads `[[gnu::visibility]]` between `class` and
// the name and breaks up the class body.)

/// The columns of a cloud hold different numbers of elements.
class __attribute__((visibility("default"))) MismatchedSlices : public std::exception {
 public:
  /// "Mismatched slice sizes in SoA".
  char const* what() const noexcept override { return "Mismatched slice sizes in SoA"; }
};

/// A cloud's height × width differs from its number of elements.
class __attribute__((visibility("default"))) InvalidOrganized : public std::exception {
 public:
  /// "Cloud dimensions don't match element count".
  char const* what() const noexcept override {
    return "Cloud dimensions don't match element count";
  }
};

}  // namespace ostrel::otl
