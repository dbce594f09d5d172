// Reading a settings file with readXmlFile beside Boost's XML reader alone on
// the same file: readXmlFile reads the whole file, scans its nesting depth to
// refuse files that would overflow the reader's stack, then runs the same
// reader, so the ratio is the price of that guard.
#include <ostrel/settings/xml_file.h>

#include <benchmark/benchmark.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using boost::property_tree::ptree;

constexpr int FLAGS = boost::property_tree::xml_parser::trim_whitespace |
                      boost::property_tree::xml_parser::no_comments;

/// A settings file of `sections` sections of 20 settings each, some with
/// attributes and comments, as a hand-edited file would have them: about
/// 0.8 KB per section.
std::string settingsText(std::size_t sections) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Settings>\n";
  for (std::size_t s = 0; s < sections; ++s) {
    std::string const section = "Section" + std::to_string(s);
    text += "    <" + section + " enabled=\"true\">\n        <!-- tuned by hand -->\n";
    for (int k = 0; k < 20; ++k) {
      text += "        <value" + std::to_string(k) + ">" + std::to_string(s * 0.25 + k) +
              "</value" + std::to_string(k) + ">\n";
    }
    text += "    </" + section + ">\n";
  }
  return text + "</Settings>\n";
}

/// The settings file of `sections` sections, written into the temporary
/// folder for one benchmark run and removed when it ends.
class SettingsFile {
 public:
  explicit SettingsFile(std::size_t sections)
      : path_(fs::temp_directory_path() / ("ostrel-settings-bench-" + std::to_string(::getpid()) +
                                           "-" + std::to_string(sections) + ".xml")) {
    std::ofstream(path_, std::ios::binary) << settingsText(sections);
  }
  ~SettingsFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  SettingsFile(SettingsFile const&) = delete;
  SettingsFile& operator=(SettingsFile const&) = delete;

  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

/// Reads the file of `state.range(0)` sections with `read` once per iteration.
template <class Read>
void measureReads(benchmark::State& state, Read read) {
  SettingsFile const file(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ptree tree;
    read(file.path(), tree);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(file.path())));
}

void BM_ReadXmlFile(benchmark::State& state) {
  measureReads(state, [](std::string const& path, ptree& tree) {
    ostrel::utils::readXmlFile(path, tree, FLAGS);
  });
}

void BM_BoostReadXmlAnchor(benchmark::State& state) {
  measureReads(state, [](std::string const& path, ptree& tree) {
    boost::property_tree::read_xml(path, tree, FLAGS);
  });
}

// About 8 KB (a typical settings file) and 0.8 MB.
BENCHMARK(BM_ReadXmlFile)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostReadXmlAnchor)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return ostrel::bench::runWithRatios(argc, argv,
                                      {{"BM_ReadXmlFile/10", "BM_BoostReadXmlAnchor/10"},
                                       {"BM_ReadXmlFile/1000", "BM_BoostReadXmlAnchor/1000"}});
}
