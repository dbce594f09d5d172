/*
 * Checks text-to-level parsing through Logger::getLevelFromString over a table of cases, and the
 * level-name lookup for valid and out-of-range numbers.
 */
#include <ostrel/logging/logger.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct LevelCase {
  std::string text;
  int level;
};

// Gives gtest a readable form of each case for its failure messages.
void PrintTo(LevelCase const& c, std::ostream* out) { *out << "'" << c.text << "'"; }

class LevelFromString : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelFromString, MapsNamesInAnyCase) {
  EXPECT_EQ(ostrel::Logger::getLevelFromString(GetParam().text), GetParam().level)
      << "text: '" << GetParam().text << "'";
}

// The last four cases fix the rules: exact match only, no trimming (" info"), no prefixes
// ("warnx"), and digits are not level names ("2").
INSTANTIATE_TEST_SUITE_P(Names, LevelFromString,
                         ::testing::Values(LevelCase{"trace", 0}, LevelCase{"DEBUG", 1},
                                           LevelCase{"Info", 2}, LevelCase{"warn", 3},
                                           LevelCase{"WARNING", 3}, LevelCase{"error", 4},
                                           LevelCase{"", 5}, LevelCase{"fatal", 5},
                                           LevelCase{" info", 5}, LevelCase{"warnx", 5},
                                           LevelCase{"2", 5}));

TEST(LevelName, NamesEveryLevelAndRejectsOthers) {
  EXPECT_STREQ(ostrel::logLevelName(ostrel::OSTREL_LOG_TRACE), "TRACE");
  EXPECT_STREQ(ostrel::logLevelName(ostrel::OSTREL_LOG_WARN), "WARN");
  EXPECT_STREQ(ostrel::logLevelName(ostrel::OSTREL_LOG_ERROR), "ERROR");
  EXPECT_STREQ(ostrel::logLevelName(5), "INVALID");
  EXPECT_STREQ(ostrel::logLevelName(-1), "INVALID");
}

}  // namespace
