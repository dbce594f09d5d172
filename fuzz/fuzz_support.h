#pragma once

// Helpers shared by the fuzz targets: property checks, quiet logging and a
// scratch file that the file-reading entry points are fed through.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <ostrel/logging/log_level.h>
#include <ostrel/logging/logging_manager.h>

namespace ostrel::fuzz {

/// Stops a fuzz target when a property it checks does not hold. Aborting
/// makes libFuzzer report the input as a crash and keep it as an artifact.
[[noreturn]] inline void fail(char const* what) {
  std::fprintf(stderr, "fuzz property violated: %s\n", what);
  std::abort();
}

inline void check(bool holds, char const* what) {
  if (!holds) {
    fail(what);
  }
}

/// Keeps the console to errors: the libraries log every value they read at
/// trace level and warn about odd input, which mutated input is full of.
inline void quietLogging() { LoggingManager::getInstance().setConsoleLevel(OSTREL_LOG_ERROR); }

/// One scratch file per process, rewritten with every input and removed when
/// the process ends normally.
class ScratchFile {
 public:
  /// /dev/shm when it is there: rewriting a file on a disk file system for
  /// every input costs more than the code under test.
  static std::filesystem::path scratchFolder() {
    std::error_code error;
    std::filesystem::path const memory = "/dev/shm";
    if (std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0) {
      return memory;
    }
    return std::filesystem::temp_directory_path();
  }

  ScratchFile() {
    // mkstemp replaces the six trailing 'X' characters of the template.
    std::string const name =
        "ostrel-fuzz-" + std::to_string(::getpid()) + "-" + std::string(6, 'X');
    std::string const pattern = (scratchFolder() / name).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkstemp(buffer.data());
    if (fd_ < 0) {
      std::perror("mkstemp");
      std::abort();
    }
    path_ = buffer.data();
  }

  ~ScratchFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }

  ScratchFile(ScratchFile const&) = delete;
  ScratchFile& operator=(ScratchFile const&) = delete;

  /// Replaces the file's content with `data` and returns its path.
  std::string const& write(std::uint8_t const* data, std::size_t size) {
    if (::ftruncate(fd_, 0) != 0) {
      std::perror("ftruncate");
      std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
      ssize_t const n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        std::perror("pwrite");
        std::abort();
      }
      done += static_cast<std::size_t>(n);
    }
    return path_;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

/// The scratch file of this process.
inline ScratchFile& scratchFile() {
  static ScratchFile file;
  return file;
}

}  // namespace ostrel::fuzz
