// GCC 12 reports a false "may be used uninitialized" inside Boost.Geometry's
// distance code when it is inlined into this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <ostrel/core/state.h>
#include <ostrel/core/state_overlap.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/geometry.hpp>

#include "footprint.h"
#include "footprint_overlap.h"

namespace ostrel::core {

namespace {

// Smallest distance from each corner of from's outer ring to the polygon to, starting at smallest;
// a corner inside to measures 0.
double smallestCornerDistance(const FootprintPolygon& from, const FootprintPolygon& to,
                              double smallest) {
  for (const auto& point : from.outer()) {
    smallest = std::min(smallest, boost::geometry::distance(point, to));
  }
  return smallest;
}

// Small matrices (a pair, a few tracks) prepare their footprints without
// touching the heap.
using Footprints = boost::container::small_vector<detail::OverlapFootprint, 8>;

// Footprints of count states starting at first, in order, so footprints[i] belongs to states[first
// + i].
Footprints footprintsOf(const std::vector<State>& states, std::size_t first, std::size_t count) {
  // Written in place: every element is assigned below, so none is cleared first.
  Footprints footprints(count, boost::container::default_init);
  for (std::size_t i = 0; i < count; ++i) {
    detail::writeOverlapFootprint(detail::cornersOf(states[first + i]), footprints[i]);
  }
  return footprints;
}

}  // namespace

double State::overlap(const State& other) const {
  return detail::footprintOverlap(detail::overlapFootprintOf(*this),
                                  detail::overlapFootprintOf(other));
}

// The corners of each footprint are measured against the other polygon, both ways, and the
// smallest wins.
double State::distance(const State& other) const {
  FootprintPolygon const a = getBoostPolygon();
  FootprintPolygon const b = other.getBoostPolygon();
  double smallest = std::numeric_limits<double>::max();
  smallest = smallestCornerDistance(a, b, smallest);
  smallest = smallestCornerDistance(b, a, smallest);
  return smallest;
}

// Sized to rows × columns and filled over every row; an empty list gives an empty matrix.
Eigen::MatrixXd overlapMatrix(const std::vector<State>& rows, const std::vector<State>& columns) {
  Eigen::MatrixXd matrix(static_cast<Eigen::Index>(rows.size()),
                         static_cast<Eigen::Index>(columns.size()));
  overlapMatrixRows(rows, columns, 0, rows.size(), matrix);
  return matrix;
}

void overlapMatrixRows(const std::vector<State>& rows, const std::vector<State>& columns,
                       std::size_t firstRow, std::size_t rowCount, Eigen::MatrixXd& matrix) {
  // The matrix is sized for the full lists even when only some rows are filled; rows outside the
  // range are left as they are.
  if (static_cast<std::size_t>(matrix.rows()) != rows.size() ||
      static_cast<std::size_t>(matrix.cols()) != columns.size()) {
    throw std::invalid_argument(
        "overlapMatrixRows: the matrix is " + std::to_string(matrix.rows()) + " x " +
        std::to_string(matrix.cols()) + ", the states need " + std::to_string(rows.size()) + " x " +
        std::to_string(columns.size()));
  }
  // Written as a subtraction so that firstRow + rowCount cannot wrap: with 10 rows, firstRow 8 and
  // rowCount 3 fail since 3 > 2; firstRow 10 with rowCount 0 passes and fills nothing.
  if (firstRow > rows.size() || rowCount > rows.size() - firstRow) {
    throw std::invalid_argument("overlapMatrixRows: rows " + std::to_string(firstRow) + " + " +
                                std::to_string(rowCount) + " reach beyond the " +
                                std::to_string(rows.size()) + " rows");
  }
  Footprints const rowFootprints = footprintsOf(rows, firstRow, rowCount);
  // Every call prepares all column footprints, whatever the row range.
  Footprints const columnFootprints = footprintsOf(columns, 0, columns.size());
  // Column by column, so that the writes run along Eigen's column-major
  // storage.
  for (std::size_t j = 0; j < columnFootprints.size(); ++j) {
    // Column j is contiguous; offsetting by firstRow makes column[i] the cell for rows[firstRow +
    // i].
    double* column = matrix.col(static_cast<Eigen::Index>(j)).data() + firstRow;
    for (std::size_t i = 0; i < rowFootprints.size(); ++i) {
      column[i] = detail::footprintOverlap(rowFootprints[i], columnFootprints[j]);
    }
  }
}

}  // namespace ostrel::core
