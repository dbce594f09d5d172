/*
 * Checks that the version the library reports at run time agrees with the version macros of the
 * headers it was compiled against, both as numbers and as text.
 */
#include <ostrel/version.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LibraryVersion, IsTheReleaseOfTheHeaders) {
  ostrel::LibraryVersion const version = ostrel::libraryVersion();
  EXPECT_EQ(version.major, 14);  // the shared-object version of the kit
  EXPECT_EQ(version.major, OSTREL_VERSION_MAJOR);
  EXPECT_EQ(version.minor, OSTREL_VERSION_MINOR);
  EXPECT_EQ(version.patch, OSTREL_VERSION_PATCH);
  EXPECT_TRUE(ostrel::headersMatchLibrary());
}

TEST(LibraryVersion, TextJoinsTheThreeNumbers) {
  ostrel::LibraryVersion const version = ostrel::libraryVersion();
  // The dotted text is built from the reported numbers, so the library's string must match its own
  // numbers as well as the header's.
  std::string const expected = std::to_string(version.major) + "." + std::to_string(version.minor) +
                               "." + std::to_string(version.patch);
  EXPECT_EQ(version.text, expected);
  EXPECT_STREQ(version.text, OSTREL_VERSION_STRING);
}

}  // namespace
