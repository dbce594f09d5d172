#pragma once

#include <cstddef>
#include <vector>

#include <Eigen/Core>

#include <ostrel/core/export.h>
#include <ostrel/core/state.h>

namespace ostrel::core {

/// The footprint intersection over union of every row state with every
/// column state: entry (i, j) is `rows[i].overlap(columns[j])`, computed by
/// the same code, with each footprint's corners worked out once per call.
/// This is a tracker's association matrix (tracks × detections).
OSTREL_CORE_EXPORT Eigen::MatrixXd overlapMatrix(const std::vector<State>& rows,
                                                 const std::vector<State>& columns);

/// Fills rows `firstRow` … `firstRow + rowCount − 1` of `matrix` as
/// `overlapMatrix` would, and nothing else, so that callers can share the
/// rows of one matrix out between threads (each thread its own block).
/// @throws std::invalid_argument when `matrix` is not `rows.size()` ×
///   `columns.size()` or the block reaches beyond the last row; nothing is
///   written then.
OSTREL_CORE_EXPORT void overlapMatrixRows(const std::vector<State>& rows,
                                          const std::vector<State>& columns, std::size_t firstRow,
                                          std::size_t rowCount, Eigen::MatrixXd& matrix);

}  // namespace ostrel::core
