#include <ostrel/version.h>

namespace ostrel {

// The macros are expanded here, so the answer is the release this library
// was compiled from, whatever headers the caller was compiled with.
LibraryVersion libraryVersion() noexcept {
  return LibraryVersion{OSTREL_VERSION_MAJOR, OSTREL_VERSION_MINOR, OSTREL_VERSION_PATCH,
                        OSTREL_VERSION_STRING};
}

}  // namespace ostrel
