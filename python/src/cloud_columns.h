// How the columns of a sensor cloud cross into and out of NumPy: copied in
// once from a float array, read back as views that share the column.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <ostrel/otl/cloud.h>

#include "arrays.h"

namespace ostrel::python {

/// Python name and float count of each column element type.
template <class Element>
struct ColumnTraits;

template <>
struct ColumnTraits<otl::CartPoint> {
  static constexpr char const* name = "xyz";
  static constexpr std::size_t components = 3;
};

template <>
struct ColumnTraits<otl::PolarPoint> {
  static constexpr char const* name = "polar";
  static constexpr std::size_t components = 3;
};

template <>
struct ColumnTraits<otl::IntensityValue> {
  static constexpr char const* name = "intensity";
  static constexpr std::size_t components = 1;
};

/// The organisation a column array gives: (N) or (H, W) before the
/// components.
struct Leading {
  std::size_t count = 0;
  std::optional<std::pair<std::size_t, std::size_t>> rowsColumns;
};

/// One column argument: its float array and organisation.
template <class Element>
struct ColumnInput {
  /// float32 or float64, C-contiguous.
  pybind11::array array;
  Leading leading;
};

/// The float array of one column argument and its organisation.
/// @throws pybind11::type_error, pybind11::value_error naming the argument.
template <class Element>
ColumnInput<Element> columnArray(pybind11::handle value) {
  using Traits = ColumnTraits<Element>;
  static_assert(
      sizeof(Element) == Traits::components * sizeof(float) && std::is_standard_layout_v<Element>,
      "a column element must be packed floats to be viewed as a NumPy array");
  pybind11::array array = floatArray(value, Traits::name);
  Leading leading;
  pybind11::ssize_t const leadingDims = array.ndim() - (Traits::components == 1 ? 0 : 1);
  bool const componentsMatch =
      Traits::components == 1 ||
      (array.ndim() >= 1 &&
       array.shape(array.ndim() - 1) == static_cast<pybind11::ssize_t>(Traits::components));
  if (!componentsMatch || (leadingDims != 1 && leadingDims != 2)) {
    std::string const expected = Traits::components == 1 ? "(N,) or (H, W)" : "(N, 3) or (H, W, 3)";
    throw pybind11::value_error(std::string(Traits::name) + " must have shape " + expected +
                                ", got " + shapeText(array));
  }
  if (leadingDims == 1) {
    leading.count = static_cast<std::size_t>(array.shape(0));
  } else {
    auto const rows = static_cast<std::size_t>(array.shape(0));
    auto const columns = static_cast<std::size_t>(array.shape(1));
    leading.count = rows * columns;
    leading.rowsColumns = std::make_pair(rows, columns);
  }
  return {std::move(array), leading};
}

/// A new column of exactly the input's length holding the elements of
/// `input`: float32 data are copied as they are, float64 data converted on
/// the way in through a small buffer, so either is read once.
template <class Element>
otl::Slice<Element> columnFrom(ColumnInput<Element> const& input) {
  otl::Slice<Element> column;
  std::size_t const count = input.leading.count;
  column->reserve(count);
  if (pybind11::isinstance<pybind11::array_t<float>>(input.array)) {
    auto const* first = static_cast<Element const*>(input.array.data());
    column->append(first, first + count);
    return column;
  }
  constexpr std::size_t components = ColumnTraits<Element>::components;
  constexpr std::size_t chunk = 1024;
  auto const* source = static_cast<double const*>(input.array.data());
  std::array<Element, chunk> buffer;
  for (std::size_t done = 0; done < count; done += chunk) {
    std::size_t const n = std::min(chunk, count - done);
    auto* const target = reinterpret_cast<float*>(buffer.data());
    for (std::size_t i = 0; i < n * components; ++i) {
      target[i] = static_cast<float>(source[done * components + i]);
    }
    column->append(buffer.data(), buffer.data() + n);
  }
  return column;
}

/// A NumPy view of `column` (N × components float32, or N when one
/// component) that shares the column: the view keeps it alive, and writes
/// through the view change what C++ reads.
template <class Element>
pybind11::array columnView(otl::Slice<Element> const& column) {
  using Traits = ColumnTraits<Element>;
  auto* const owner = new std::shared_ptr<otl::vector<Element>>(column.shared());
  pybind11::capsule base(owner, [](void* pointer) {
    delete static_cast<std::shared_ptr<otl::vector<Element>>*>(pointer);
  });
  auto const count = static_cast<pybind11::ssize_t>(column->size());
  auto* const data = reinterpret_cast<float*>(column.shared()->data());
  constexpr auto elementBytes = static_cast<pybind11::ssize_t>(sizeof(Element));
  if constexpr (Traits::components == 1) {
    return pybind11::array_t<float>({count}, {elementBytes}, data, base);
  } else {
    constexpr auto components = static_cast<pybind11::ssize_t>(Traits::components);
    return pybind11::array_t<float>({count, components},
                                    {elementBytes, static_cast<pybind11::ssize_t>(sizeof(float))},
                                    data, base);
  }
}

/// A one-dimensional view of component `index` of every element of `column`.
template <class Element>
pybind11::array componentView(otl::Slice<Element> const& column, std::size_t index) {
  pybind11::array const whole = columnView(column);
  return whole[pybind11::make_tuple(pybind11::ellipsis(), index)];
}

}  // namespace ostrel::python
