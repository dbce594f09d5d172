/*
 * Tests how the logging manager reads properties text and files, judged by the records the shared
 * capturing fixture collects. Comments, blank lines and spaces are ignored. Each bad line gives
 * one warning from "LoggingManager" while the lines after it still apply. A file that cannot be
 * opened gives one error and changes no level. A log file is appended to, and an empty logFile
 * value stops writing to it.
 */
#include <ostrel/logging/logging_manager.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "capture_sink.h"

namespace {

using ::testing::HasSubstr;

class LoggingProperties : public ostrel::testing::CapturedLogging {
 protected:
  // Returns the whole file unchanged, read through stream-buffer iterators so that white space and
  // line ends are kept for the exact substring checks below.
  static std::string readFile(std::filesystem::path const& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(LoggingProperties, CommentsBlanksAndSpacesAreIgnored) {
  // The final "#level=error" would turn debug off if it were read, so debug staying on shows it is
  // a comment; the padded "  level = debug  " shows that key and value are trimmed.
  load("# a comment\n\n   \n  level = debug  \n#level=error\n");
  EXPECT_TRUE(manager().getLogger("Props.spaces").isEnabled(ostrel::OSTREL_LOG_DEBUG));
  EXPECT_TRUE(records().empty()) << "nothing to warn about";
}

// One bad line, and a part of the warning it must produce; some cases give only the quoted name
// because the rest of the wording is not pinned.
struct BadProperty {
  std::string text;
  std::string warning;
};

// Makes failure output name the case by its bad line rather than by its bytes.
void PrintTo(BadProperty const& c, std::ostream* out) { *out << "'" << c.text << "'"; }

class BadProperties : public LoggingProperties,
                      public ::testing::WithParamInterface<BadProperty> {};

TEST_P(BadProperties, GiveOneWarningAndKeepTheRest) {
  // A good line follows the bad one, so the last check shows that a bad line does not stop the
  // reading of the rest.
  load(GetParam().text + "\nlogger.Props.kept=trace\n");
  auto const got = records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].level, ostrel::OSTREL_LOG_WARN);
  EXPECT_EQ(got[0].loggerName, "LoggingManager");
  EXPECT_THAT(got[0].message, HasSubstr(GetParam().warning));
  EXPECT_TRUE(manager().getLogger("Props.kept").isEnabled(ostrel::OSTREL_LOG_TRACE));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadProperties,
    ::testing::Values(BadProperty{"colour=blue", "unknown logging property 'colour'"},
                      BadProperty{"level=loud", "bad value 'loud' for logging property 'level'"},
                      BadProperty{"logToConsole=maybe", "'logToConsole'"},
                      BadProperty{"logger.Props.x=", "'logger.Props.x'"},
                      BadProperty{"just some words", "has no '='"}));

// Turning the console on must not reset a console level set earlier: a warning stays below the
// error threshold and is hidden, while the error reaches stderr.
TEST_F(LoggingProperties, ConsoleOnKeepsTheConsoleLevelSetBeforeIt) {
  manager().setConsoleLevel(ostrel::OSTREL_LOG_ERROR);
  load("logToConsole=true");
  EXPECT_EQ(manager().consoleLevel(), ostrel::OSTREL_LOG_ERROR);
  ::testing::internal::CaptureStderr();
  manager().getLogger("Props.console").warn("hidden");
  manager().getLogger("Props.console").error("shown");
  std::string const err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("shown"));
  EXPECT_THAT(err, ::testing::Not(HasSubstr("hidden")));
}

TEST_F(LoggingProperties, UnopenableFileIsOneErrorAndChangesNothing) {
  // Covers a path whose folder is missing and "." (a directory); both must fail to open, and the
  // expected message quotes the name.
  for (std::string const name : {"no-such-folder/log.properties", "."}) {
    clearRecords();
    manager().loadProperties(name);
    auto const got = records();
    ASSERT_EQ(got.size(), 1u) << name;
    EXPECT_EQ(got[0].level, ostrel::OSTREL_LOG_ERROR);
    EXPECT_THAT(got[0].message, HasSubstr("'" + name + "'"));
    EXPECT_FALSE(manager().getLogger("Props.unchanged").isEnabled(ostrel::OSTREL_LOG_DEBUG));
  }
}

TEST_F(LoggingProperties, FileIsReadLikeText) {
  std::filesystem::path const path = "logging_properties_test.properties";
  // The temporary stream is closed at the end of this statement, so the text is on disk before it
  // is loaded.
  std::ofstream(path) << "level=trace\n";
  manager().loadProperties(path.string());
  EXPECT_TRUE(manager().getLogger("Props.file").isEnabled(ostrel::OSTREL_LOG_TRACE));
  std::filesystem::remove(path);
}

TEST_F(LoggingProperties, LogFileIsAppendedTo) {
  std::filesystem::path const path = "logging_properties_test.log";
  std::ofstream(path) << "existing line\n";
  load("logFile=" + path.string());
  manager().getLogger("Props.logfile").info("first");
  manager().getLogger("Props.logfile").info("second");
  // An empty value closes the log file, whereas an empty "logger.Props.x=" value is a bad
  // property; the record after it must not reach the file.
  load("logFile=");
  manager().getLogger("Props.logfile").info("after closing");

  // Starting with the old line shows the file was opened for appending, not truncated; records
  // appear as "INFO  <logger>: <message>".
  std::string const content = readFile(path);
  EXPECT_THAT(content, ::testing::StartsWith("existing line\n"));
  EXPECT_THAT(content, HasSubstr("INFO  Props.logfile: first\n"));
  EXPECT_THAT(content, HasSubstr("INFO  Props.logfile: second\n"));
  EXPECT_THAT(content, ::testing::Not(HasSubstr("after closing")));
  std::filesystem::remove(path);
}

TEST_F(LoggingProperties, UnwritableLogFileIsAnError) {
  // The folder does not exist, so the file cannot be created; the single error names the path.
  load("logFile=no-such-folder/out.log");
  auto const got = records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].level, ostrel::OSTREL_LOG_ERROR);
  EXPECT_THAT(got[0].message, HasSubstr("no-such-folder/out.log"));
}

}  // namespace
