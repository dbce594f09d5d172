#pragma once

// Runs the built settings-converter as a child process for the end-to-end
// tests, with its standard streams captured in files.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ostrel::settings_converter::test {

inline std::string const CONVERTER = OSTREL_SETTINGS_CONVERTER;
inline std::string const EXAMPLES = OSTREL_EXAMPLES_DIR;

inline std::string const BEGINNING = "Settings Converter Tool beginning conversion.\n\n";
inline std::string const HALCETT_STEP = "Converting Halcett settings to Tarvio settings.\n";
inline std::string const PELLAM_STEP = "Converting Pellam calibration info to Tarvio settings.\n";

inline std::string successText(std::string const& output) {
  return "Successfully converted input data. New Tarvio settings file written to:\n\t" + output +
         "\n\n";
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string fileText(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(std::filesystem::path const& path, std::string const& text) {
  std::ofstream(path, std::ios::binary) << text;
}

/// Runs the converter with `args`, its standard streams captured in the files
/// stdout.txt and stderr.txt of `scratch`. A run ended by a signal is a test
/// failure and leaves the status at -1.
inline RunResult runConverter(std::vector<std::string> const& args,
                              std::filesystem::path const& scratch) {
  std::filesystem::path const outFile = scratch / "stdout.txt";
  std::filesystem::path const errFile = scratch / "stderr.txt";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(CONVERTER.c_str()));
  for (std::string const& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t const child = ::fork();
  if (child == 0) {
    int const out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int const err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    ::execv(CONVERTER.c_str(), argv.data());
    ::_exit(127);
  }
  RunResult result;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) {
    ADD_FAILURE() << "could not run " << CONVERTER;
    return result;
  }
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else {
    ADD_FAILURE() << "converter ended by signal " << WTERMSIG(status);
  }
  result.out = fileText(outFile);
  result.err = fileText(errFile);
  return result;
}

}  // namespace ostrel::settings_converter::test
