// Uses ostrel::core and, through its interface, the settings store: built by
// CMake (this folder) and by a plain compiler command line from pkg-config
// (scripts/check-install.sh), so both routes are checked with one program.
#include <ostrel/core/ip_address_formatter.h>
#include <ostrel/core/pose.h>
#include <ostrel/settings/settings_manager.h>
#include <ostrel/version.h>

#include <cstdlib>
#include <iostream>
#include <string>

// The kit's public headers need none of Boost's note-silencing macros, so a
// consumer must not inherit them: they would hide Boost's notes in its code.
#if defined(BOOST_ALLOW_DEPRECATED_HEADERS) || defined(BOOST_BIND_GLOBAL_PLACEHOLDERS)
#error "ostrel passed Boost's note-silencing macros on to its consumer"
#endif

int main() {
  int failures = 0;
  auto check = [&failures](bool ok, char const* what) {
    if (!ok) {
      std::cerr << "core consumer check failed: " << what << '\n';
      ++failures;
    }
  };

  check(ostrel::headersMatchLibrary(), "headers and library are one release");
  check(ostrel::libraryVersion().major == 14, "library major version");
  check(ostrel::ip_format::ConvertIP::isIPv4("10.0.0.1"), "ConvertIP");
  check(!ostrel::ip_format::ConvertIP::isIPv4("10.0.0.256"), "ConvertIP rejects");

  ostrel::SettingsManager settings;
  settings.pathPush("Sensor");
  settings.set("Name", "front");
  check(settings.get<std::string>("Name") == "front", "settings through core");

  if (failures == 0) {
    std::cout << "ostrel core consumer (library " << ostrel::libraryVersion().text
              << "): all checks passed\n";
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
