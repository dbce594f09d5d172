// SettingsManager::addXML on arbitrary files, merged into a store that already
// holds the sample template so that the merge meets existing elements.
//
// Checked: a file that is refused leaves the tree as it was; a file that is
// read merges idempotently (reading it a second time changes nothing, since
// its values replace themselves and its elements find their partners).

#include <ostrel/settings/settings_manager.h>

#include <boost/property_tree/xml_parser.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

using ostrel::SettingsManager;
using ostrel::fuzz::check;

SettingsManager const& baseStore() {
  static SettingsManager const store = [] {
    SettingsManager loaded;
    loaded.addXML(OSTREL_TARVIO_TEMPLATE);
    return loaded;
  }();
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ostrel::fuzz::quietLogging();
  baseStore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const& file = ostrel::fuzz::scratchFile().write(data, size);

  SettingsManager store(baseStore());
  try {
    store.addXML(file);
  } catch (boost::property_tree::xml_parser_error const&) {
    check(store.tree() == baseStore().tree(), "a refused file changed the tree");
    return 0;
  }

  SettingsManager::Tree const once = store.tree();
  store.addXML(file);
  check(store.tree() == once, "reading the same file twice is not the same as once");
  return 0;
}
