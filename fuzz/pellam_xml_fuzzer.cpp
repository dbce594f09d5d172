// The settings converter's Pellam path on arbitrary XML files: the file read
// as the converter reads it, then the Pellam conversion over the sample
// template. The failures the converter program reports (a file it cannot
// parse, a missing node, a std::runtime_error naming the cause) are normal
// outcomes; anything else escaping is a crash.
//
// Each file is converted twice: for the LiDARs of the demo ("north", "east",
// "gate", no world LiDAR), and for the LiDAR names the file itself lists
// with the first of them as world LiDAR, which gets past the name checks.

#include <ostrel/settings/xml_file.h>
#include <ostrel/tarvio/settings_file_processor.h>

#include <boost/optional.hpp>
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter_fuzz_support.h"
#include "fuzz_support.h"

namespace {

using boost::property_tree::ptree;
using ostrel::tarvio::SettingsFileProcessor;

/// Up to eight "name" attributes of the file's Lidar entries, in order.
std::vector<std::string> listedLidars(ptree const& calibration) {
  std::vector<std::string> names;
  auto const root = calibration.find("PellamCalibration");
  if (root == calibration.not_found()) return names;
  auto const lidars = root->second.find("Lidars");
  if (lidars == root->second.not_found()) return names;
  for (auto const& [tag, entry] : lidars->second) {
    if (tag != "Lidar" || names.size() == 8) continue;
    if (auto const name = entry.get_optional<std::string>("<xmlattr>.name")) {
      names.push_back(*name);
    }
  }
  return names;
}

void convert(ptree const& calibration, std::vector<std::string> const& lidars,
             std::optional<std::string> const& worldLidar) {
  SettingsFileProcessor processor(ostrel::fuzz::tarvioTemplate(), boost::none, calibration, false,
                                  false);
  processor.setLidarsContainer(lidars);
  if (worldLidar) {
    processor.setWorldLidar(*worldLidar);
  }
  // A missing node (ptree_bad_path) or a named cause, as the program reports
  // them: both are runtime errors.
  ostrel::fuzz::convertAndCheck<std::runtime_error>(
      processor, [&] { processor.convertPellamCalibrationSettings(); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ostrel::fuzz::startConverterFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const& file = ostrel::fuzz::scratchFile().write(data, size);

  ptree calibration;
  try {
    ostrel::utils::readXmlFile(file, calibration,
                               boost::property_tree::xml_parser::trim_whitespace);
  } catch (boost::property_tree::file_parser_error const&) {
    return 0;
  }
  convert(calibration, {"north", "east", "gate"}, std::nullopt);
  std::vector<std::string> const listed = listedLidars(calibration);
  if (!listed.empty()) {
    convert(calibration, listed, listed.front());
  }
  return 0;
}
