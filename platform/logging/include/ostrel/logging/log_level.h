#pragma once

#include <string>

#include <ostrel/logging/export.h>

namespace ostrel {

/// Severity of a log record. Higher numbers are more severe; a threshold lets
/// through records at or above it.
enum LogLevel : int {
  OSTREL_LOG_TRACE = 0,
  OSTREL_LOG_DEBUG = 1,
  OSTREL_LOG_INFO = 2,
  OSTREL_LOG_WARN = 3,
  OSTREL_LOG_ERROR = 4,
  /// Not a level: what a text that names no level maps to.
  OSTREL_LOG_INVALID = 5,
};

/// Upper-case name of a level ("TRACE" ... "ERROR"); "INVALID" for any other number.
OSTREL_LOGGING_MANAGER_EXPORT char const* logLevelName(int level) noexcept;

/// Level named by `text` in any letter case ("trace", "debug", "info", "warn"
/// or "warning", "error"); OSTREL_LOG_INVALID (5) for anything else.
OSTREL_LOGGING_MANAGER_EXPORT int logLevelFromString(std::string const& text) noexcept;

}  // namespace ostrel
