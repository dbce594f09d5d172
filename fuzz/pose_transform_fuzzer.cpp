// getPose and TransformManager::loadTransforms on arbitrary XML settings.
//
// The file is loaded into a settings store, then both are called at the root
// and at each top-level element (where real files keep their records). The
// documented outcomes of bad input are the exceptions caught below; anything
// else escaping is reported by libFuzzer as a crash. A transform manager that
// loaded the records also answers lookups between its frames.

#include <ostrel/core/pose_settings.h>
#include <ostrel/core/transform_manager.h>
#include <ostrel/settings/settings_manager.h>

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_support.h"

namespace {

using ostrel::SettingsManager;
using ostrel::TransformManager;
using ostrel::fuzz::check;

/// Runs `read` and takes the documented failures of reading settings as a
/// normal outcome.
template <typename Read>
void tolerant(Read read) {
  try {
    read();
  } catch (std::system_error const&) {
  } catch (boost::property_tree::ptree_bad_path const&) {
  } catch (boost::property_tree::ptree_bad_data const&) {
  }
}

void readAt(SettingsManager const& store) {
  std::string const path = store.currentPath();
  tolerant([&] { ostrel::getPose(store); });
  check(store.currentPath() == path, "getPose moved the store");

  TransformManager transforms;
  tolerant([&] { transforms.loadTransforms(store); });
  check(store.currentPath() == path, "loadTransforms moved the store");

  std::vector<std::string> const frames = transforms.getFrames();
  if (frames.size() >= 2) {
    ostrel::Pose pose;
    transforms.getTransform(frames.front(), frames.back(), pose);
    transforms.getTransform(frames.back(), frames.front(), 0, TransformManager::Extrapolated, pose);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ostrel::fuzz::quietLogging();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const& file = ostrel::fuzz::scratchFile().write(data, size);

  SettingsManager store;
  try {
    store.addXML(file);
  } catch (boost::property_tree::xml_parser_error const&) {
    return 0;
  }

  readAt(store);
  std::vector<std::string> names;
  for (auto const& child : store.tree()) {
    names.push_back(child.first);
  }
  for (std::size_t index = 0; index < names.size() && index < 4; ++index) {
    // The first child of that name: keys name the first of several. An
    // element name with an empty level (such as "a.") is refused as a key.
    try {
      store.pathPush(names[index]);
    } catch (boost::property_tree::ptree_bad_path const&) {
      continue;
    }
    readAt(store);
    store.pathPop();
  }
  return 0;
}
