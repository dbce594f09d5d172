// syslog's macros (LOG_DEBUG, LOG_INFO, LOG_ERR, ...) are defined before any
// header of the kit is seen; this unit compiling is most of the test.
#include <syslog.h>

#include "every_public_header.h"

#include <gtest/gtest.h>

namespace {

TEST(SyslogFirstTest, LevelsKeepTheirValuesBesideSyslogsMacros) {
  EXPECT_EQ(ostrel::OSTREL_LOG_TRACE, 0);
  EXPECT_EQ(ostrel::OSTREL_LOG_DEBUG, 1);
  EXPECT_EQ(ostrel::OSTREL_LOG_INFO, 2);
  EXPECT_EQ(ostrel::OSTREL_LOG_WARN, 3);
  EXPECT_EQ(ostrel::OSTREL_LOG_ERROR, 4);
  EXPECT_EQ(ostrel::OSTREL_LOG_INVALID, 5);
  // syslog's own priorities stay usable in the same unit.
  EXPECT_EQ(LOG_DEBUG, 7);
  EXPECT_EQ(LOG_INFO, 6);
  EXPECT_EQ(ostrel::logLevelFromString("debug"), ostrel::OSTREL_LOG_DEBUG);
}

}  // namespace
