/*
 * Tests overlapMatrix, which gives the table of rows[i].overlap(columns[j]) for two lists of
 * states, and overlapMatrixRows, which fills a band of consecutive rows of a matrix the caller has
 * sized. Entries are compared bit for bit with the pairwise overlap, requiring NaN where that is
 * NaN. The inputs are the hand-worked table, generated pairs with degenerate boxes added, and
 * states with absent or NaN parts. Further tests cover assembling the matrix from row blocks,
 * empty inputs, and the refusal of wrong sizes or blocks without touching the matrix.
 */
#include <ostrel/core/state_overlap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "overlap_pairs.h"
#include "overlap_table.h"
#include "state_test_support.h"

namespace {

using ostrel::core::overlapMatrix;
using ostrel::core::overlapMatrixRows;
using ostrel::core::State;
using namespace ostrel::core::test;

// Entry (i, j) is rows[i].overlap(columns[j]) to the last bit, NaN where
// that is NaN.
void expectAgreesWithOverlap(Eigen::MatrixXd const& matrix, std::vector<State> const& rows,
                             std::vector<State> const& columns) {
  // The sizes are asserted first, so the loops below never index outside the matrix.
  ASSERT_EQ(static_cast<std::size_t>(matrix.rows()), rows.size());
  ASSERT_EQ(static_cast<std::size_t>(matrix.cols()), columns.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < columns.size(); ++j) {
      double const expected = rows[i].overlap(columns[j]);
      double const entry = matrix(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
      // NaN never compares equal to itself, so a NaN expectation is checked with isnan instead of
      // ASSERT_EQ.
      if (std::isnan(expected)) {
        ASSERT_TRUE(std::isnan(entry)) << i << ", " << j;
      } else {
        // Exact equality: the matrix must reproduce the pairwise call to the last bit, not just
        // come close.
        ASSERT_EQ(entry, expected) << i << ", " << j;
      }
    }
  }
}

// `count` generated pairs of every kind in turn: pair k is row k and column
// k, so the diagonal holds every kind and the other entries pair boxes from
// different places.
struct GeneratedPairs {
  std::vector<State> rows;
  std::vector<State> columns;
};

// The seed makes the sequence repeatable. Pair kinds cycle through the first eight entries of
// ALL_PAIR_KINDS, so 320 pairs give 40 of each kind.
GeneratedPairs generatedPairs(unsigned seed, int count) {
  OverlapPairs pairs(seed);
  GeneratedPairs generated;
  for (int k = 0; k < count; ++k) {
    auto const [a, b] = pairs.make(ALL_PAIR_KINDS[static_cast<std::size_t>(k) % 8]);
    generated.rows.push_back(a);
    generated.columns.push_back(b);
  }
  return generated;
}

TEST(OverlapMatrixTest, AgreesWithOverlapOnTheTable) {
  std::vector<State> rows;
  std::vector<State> columns;
  for (PairCase const& c : overlapTable()) {
    rows.push_back(c.a);
    columns.push_back(c.b);
  }
  Eigen::MatrixXd const matrix = overlapMatrix(rows, columns);
  expectAgreesWithOverlap(matrix, rows, columns);
  // The diagonal holds the table's own pairs.
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // Only the diagonal has hand-worked values; the other entries pair states from different cases
    // and are checked against overlap alone.
    EXPECT_NEAR(matrix(static_cast<Eigen::Index>(k), static_cast<Eigen::Index>(k)),
                overlapTable()[k].overlap, 1e-9)
        << overlapTable()[k].name;
  }
}

TEST(OverlapMatrixTest, AgreesWithOverlapOnRandomPairsOfEveryKindAndOnDegenerateBoxes) {
  // The 320 generated pairs get 20 flat rows, alternating zero length and zero width, and 20
  // columns without dimensions, for a 340 × 340 matrix.
  auto [rows, columns] = generatedPairs(77, 320);
  // Boxes of zero length or width, and none at all, where others are.
  for (std::size_t k = 0; k < 20; ++k) {
    State flat = rows[k];
    (k % 2 == 0 ? flat.dimensions->length : flat.dimensions->width) = 0.0f;
    rows.push_back(flat);
    State point = columns[k];
    point.dimensions = boost::none;
    columns.push_back(point);
  }
  expectAgreesWithOverlap(overlapMatrix(rows, columns), rows, columns);
}

TEST(OverlapMatrixTest, AbsentAndNaNComponentsGiveWhatOverlapGives) {
  State const plain = box(0, 0, 4, 2, 0.3f);
  State noPosition = plain;
  noPosition.position = boost::none;
  State noDimensions = plain;
  noDimensions.dimensions = boost::none;
  State noHeading = plain;
  noHeading.heading = boost::none;
  State nanHeading = plain;
  nanHeading.heading->mean(0) = std::numeric_limits<float>::quiet_NaN();
  State nanLength = plain;
  nanLength.dimensions->length = std::numeric_limits<float>::quiet_NaN();
  State nanPosition = plain;
  nanPosition.position->mean(0) = std::numeric_limits<float>::quiet_NaN();
  std::vector<State> const states = {plain,      noPosition, noDimensions, noHeading,
                                     nanHeading, nanLength,  nanPosition};
  Eigen::MatrixXd const matrix = overlapMatrix(states, states);
  expectAgreesWithOverlap(matrix, states, states);
  // What overlap gives: NaN with a NaN corner, 0 without area, the value
  // otherwise.
  EXPECT_EQ(matrix(0, 0), 1.0);
  // Row 1 has no position and gives NaN, row 2 has no dimensions and gives 0, and row 3 has no
  // heading but still gives a positive value. Rows 4 to 6 each hold a NaN and give NaN.
  EXPECT_TRUE(std::isnan(matrix(1, 0)));
  EXPECT_EQ(matrix(2, 0), 0.0);
  EXPECT_GT(matrix(3, 0), 0.0);
  for (Eigen::Index k : {4, 5, 6}) EXPECT_TRUE(std::isnan(matrix(k, 0))) << k;
}

// The −1 fill shows which rows a call writes: only firstRow to firstRow + rowCount − 1. The blocks
// 0–9, 10–24 and 25–39 together give exactly the whole matrix. A block of zero rows starting at
// 40, the row count, is accepted and writes nothing.
TEST(OverlapMatrixTest, RowBlocksFillTheSameMatrixAndNothingElse) {
  auto const [rows, columns] = generatedPairs(5, 40);
  Eigen::MatrixXd const whole = overlapMatrix(rows, columns);

  Eigen::MatrixXd blocks = Eigen::MatrixXd::Constant(40, 40, -1.0);
  overlapMatrixRows(rows, columns, 10, 15, blocks);
  EXPECT_TRUE((blocks.topRows(10).array() == -1.0).all());
  EXPECT_TRUE((blocks.bottomRows(15).array() == -1.0).all());
  EXPECT_EQ(blocks.middleRows(10, 15), whole.middleRows(10, 15));
  overlapMatrixRows(rows, columns, 0, 10, blocks);
  overlapMatrixRows(rows, columns, 25, 15, blocks);
  overlapMatrixRows(rows, columns, 40, 0, blocks);  // an empty block at the end
  EXPECT_EQ(blocks, whole);
}

// With one list empty the matrix is 0 × n or n × 0, and the other dimension is kept.
TEST(OverlapMatrixTest, EmptyInputsGiveEmptyMatrices) {
  std::vector<State> const none;
  std::vector<State> const one = {box(0, 0, 1, 1)};
  EXPECT_EQ(overlapMatrix(none, one).rows(), 0);
  EXPECT_EQ(overlapMatrix(none, one).cols(), 1);
  EXPECT_EQ(overlapMatrix(one, none).rows(), 1);
  EXPECT_EQ(overlapMatrix(one, none).cols(), 0);
}

// The matrix must be exactly rows × columns, and firstRow + rowCount must not exceed the row
// count. A start past the end is refused even when the count is 0, and a count whose sum would
// wrap round is refused too. Each message states the figures.
TEST(OverlapMatrixTest, WrongSizesAndBlocksAreRefusedWithoutWriting) {
  std::vector<State> const states = {box(0, 0, 1, 1), box(0.5f, 0, 1, 1)};
  struct Refused {
    char const* name;
    Eigen::Index matrixRows, matrixColumns;
    std::size_t firstRow, rowCount;
    char const* message;
  };
  for (Refused const& r : {
           Refused{"too few rows", 1, 2, 0, 1,
                   "overlapMatrixRows: the matrix is 1 x 2, the states need 2 x 2"},
           Refused{"too many columns", 2, 3, 0, 1,
                   "overlapMatrixRows: the matrix is 2 x 3, the states need 2 x 2"},
           Refused{"block past the end", 2, 2, 1, 2,
                   "overlapMatrixRows: rows 1 + 2 reach beyond the 2 rows"},
           Refused{"start past the end", 2, 2, 3, 0,
                   "overlapMatrixRows: rows 3 + 0 reach beyond the 2 rows"},
           Refused{"count that would wrap", 2, 2, 1, std::numeric_limits<std::size_t>::max(),
                   "overlapMatrixRows: rows 1 + 18446744073709551615 reach beyond the 2 rows"},
       }) {
    Eigen::MatrixXd matrix = Eigen::MatrixXd::Constant(r.matrixRows, r.matrixColumns, -1.0);
    try {
      overlapMatrixRows(states, states, r.firstRow, r.rowCount, matrix);
      ADD_FAILURE() << r.name << ": no exception";
    } catch (std::invalid_argument const& error) {
      EXPECT_STREQ(error.what(), r.message) << r.name;
    }
    // The −1 fill being intact shows the check happens before any entry is written.
    EXPECT_TRUE((matrix.array() == -1.0).all()) << r.name;
  }
}

}  // namespace
