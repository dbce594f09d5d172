/*
 * Maps level numbers to upper-case names through a switch, and maps text back by lower-casing it
 * and comparing it exactly with each name, returning OSTREL_LOG_INVALID when nothing matches.
 */
#include <ostrel/logging/log_level.h>

#include <boost/algorithm/string/case_conv.hpp>

namespace ostrel {

char const* logLevelName(int level) noexcept {
  switch (level) {
    case OSTREL_LOG_TRACE:
      return "TRACE";
    case OSTREL_LOG_DEBUG:
      return "DEBUG";
    case OSTREL_LOG_INFO:
      return "INFO";
    case OSTREL_LOG_WARN:
      return "WARN";
    case OSTREL_LOG_ERROR:
      return "ERROR";
    default:
      return "INVALID";
  }
}

int logLevelFromString(std::string const& text) noexcept {
  try {
    // The classic locale keeps case folding independent of the process locale; no trimming is
    // done, so " info" matches nothing.
    std::string const name = boost::algorithm::to_lower_copy(text, std::locale::classic());
    if (name == "trace") return OSTREL_LOG_TRACE;
    if (name == "debug") return OSTREL_LOG_DEBUG;
    if (name == "info") return OSTREL_LOG_INFO;
    if (name == "warn" || name == "warning") return OSTREL_LOG_WARN;
    if (name == "error") return OSTREL_LOG_ERROR;
  } catch (...) {
    // Out of memory while copying: no level can be named.
  }
  return OSTREL_LOG_INVALID;
}

}  // namespace ostrel
