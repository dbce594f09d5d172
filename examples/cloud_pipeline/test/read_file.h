#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cloud_pipeline {

/// The whole text of a file the example wrote ("" when it cannot be read).
inline std::string readFile(std::filesystem::path const& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace cloud_pipeline
