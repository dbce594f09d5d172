// The settings converter's Halcett path on arbitrary INI files: readIniFile,
// then the Halcett conversion over the sample template. The failures the
// converter program reports (a file it cannot parse, a setting it cannot
// convert) are normal outcomes; anything else escaping is a crash.

#include <ostrel/tarvio/settings_file_processor.h>

#include <boost/optional.hpp>
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "converter_fuzz_support.h"
#include "fuzz_support.h"
#include "ini_file.h"

namespace {

using boost::property_tree::ptree;
using ostrel::tarvio::SettingsFileProcessor;

/// One conversion as the program does it (`addMissingPlaces` false) or with
/// missing places created.
void convert(ptree const& halcett, bool addMissingPlaces) {
  SettingsFileProcessor processor(ostrel::fuzz::tarvioTemplate(), halcett, boost::none,
                                  addMissingPlaces, false);
  ostrel::fuzz::convertAndCheck<boost::property_tree::ptree_bad_path>(
      processor, [&] { processor.convertHalcettSettings(); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ostrel::fuzz::startConverterFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const& file = ostrel::fuzz::scratchFile().write(data, size);

  ptree halcett;
  try {
    ostrel::settings_converter::readIniFile(file, halcett);
  } catch (boost::property_tree::file_parser_error const&) {
    return 0;
  }
  convert(halcett, false);
  convert(halcett, true);
  return 0;
}
