/*
 * Tests the XML reading and writing of SettingsManager: addXML merges files into the settings
 * tree, and writeXML saves it. A fixture gives each test its own scratch folder, with small
 * helpers to write, name, read and count files there. Two parameterised suites feed in broken
 * files and files that hide their depth. They expect an xml_parser_error whose message names the
 * file and the reason, with the tree left as it was. The other tests tie the limit of 256 nested
 * elements to the reader's own markup rules. They also check that a write goes through symbolic
 * links, /proc/self/fd paths and device files, gives the mode a plain write would give and leaves
 * no extra file behind.
 */
#include <ostrel/settings/settings_manager.h>
#include <ostrel/settings/xml_file.h>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using boost::property_tree::xml_parser_error;
using ostrel::SettingsManager;
using ::testing::HasSubstr;

/// A scratch folder of its own per test, removed afterwards.
class XmlFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name keeps the folders of different tests apart, so a leftover from one test
    // cannot change another's entry count.
    folder_ = fs::current_path() /
              ("xml_file_test_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clearing first removes whatever an earlier, interrupted run left under the same name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes `content` to `name` in the folder and returns the full path. The ofstream is a
  // temporary, so it is closed and flushed before the statement ends and the file is complete when
  // the caller uses it.
  std::string file(std::string const& name, std::string const& content) const {
    fs::path const path = folder_ / name;
    std::ofstream(path) << content;
    return path.string();
  }
  std::string path(std::string const& name) const { return (folder_ / name).string(); }
  static std::string read(std::string const& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Counts the direct entries of the folder; the write tests expect 1 to show that no temporary
  // file stays behind.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
};

// Two files are merged in order: the second replaces `rate` and keeps `mode` from the first. The
// test also expects " 20 ", spaces and all, to read as the int 20, and the XML comment to leave no
// `<xmlcomment>` node.
TEST_F(XmlFiles, LaterFileWinsWhereKeysOverlap) {
  SettingsManager settings;
  settings.addXML(file("algorithm.xml", "<Settings><rate>10</rate><mode>fast</mode></Settings>"));
  settings.addXML(
      file("configuration.xml", "<Settings>\n  <!-- tuned -->\n  <rate> 20 </rate>\n</Settings>"));
  EXPECT_EQ(settings.get<int>("Settings.rate"), 20);
  EXPECT_EQ(settings.get<std::string>("Settings.mode"), "fast");
  EXPECT_FALSE(settings.exists("Settings.<xmlcomment>"));
}

struct BadFile {
  char const* what;
  std::string content;  // empty: the file does not exist
  std::string reason;
};
// Lets GoogleTest print a case by its `what` text in test names and failures instead of dumping
// the struct's bytes.
void PrintTo(BadFile const& c, std::ostream* out) { *out << c.what; }

class BadXmlFiles : public XmlFiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadXmlFiles, ThrowNamingFileAndReasonAndLeaveTheTree) {
  SettingsManager settings;
  settings.set("kept", "yes");
  // A copy of the tree before the failing load; the final check compares against it, so a file
  // that fails part way must not leave any of its content in the settings.
  SettingsManager::Tree const before = settings.tree();
  // An empty content stands for a file that is never created, so addXML meets a path that does not
  // exist.
  std::string const name =
      GetParam().content.empty() ? path("missing.xml") : file("bad.xml", GetParam().content);
  try {
    settings.addXML(name);
    // Reached only if addXML returns normally.
    FAIL() << "no exception";
  } catch (xml_parser_error const& error) {
    EXPECT_THAT(error.what(), HasSubstr(name));
    EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
  }
  EXPECT_EQ(settings.tree(), before);
}

// Builds `depth` nested empty <a> elements: nested(2) is "<a><a></a></a>", 2 levels.
std::string nested(std::size_t depth) {
  std::string xml;
  for (std::size_t i = 0; i < depth; ++i) xml += "<a>";
  for (std::size_t i = 0; i < depth; ++i) xml += "</a>";
  return xml;
}

// The parenthesised numbers are the line the reader reports: "(3)" for the unclosed element found
// at the end of the three-line text, "(2)" for the unquoted attribute on the second line.
// nested(257) is one level past the limit of 256; nested(100000) checks that a far deeper file is
// refused with the same message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadXmlFiles,
    ::testing::Values(BadFile{"missing file", "", "cannot open file"},
                      BadFile{"unclosed element", "<a>\n<b>1</b>\n", "(3)"},
                      BadFile{"unquoted attribute", "<a>\n<b x=1/></a>", "(2)"},
                      BadFile{"very deep nesting", nested(100000), "nested deeper than 256"},
                      BadFile{"just past the limit", nested(257), "(1): elements are nested"}));

// Exactly 256 levels must load: the comment, the "/>" inside a quoted attribute value and the tags
// inside CDATA look like markup but open or close no element.
TEST_F(XmlFiles, DepthLimitCountsOnlyElements) {
  std::string xml = "<?xml version=\"1.0\"?>\n<!-- <x><x><x> -->\n";
  for (int i = 0; i < 256; ++i) xml += "<a k=\"/>\"><e/><![CDATA[<c><c>]]>";
  for (int i = 0; i < 256; ++i) xml += "</a>";
  SettingsManager settings;
  EXPECT_NO_THROW(settings.addXML(file("deep.xml", xml)));
}

// repeated("ab", 3) is "ababab".
std::string repeated(std::string const& text, std::size_t count) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

// Markup that a scan looser than the reader's own rules would misread: each
// document is well formed for the reader and nests 300 levels or more, but
// hides most of its levels from such a scan (in a quoted run that is no
// attribute value, or behind end tags the reader skips as part of a DOCTYPE,
// a processing instruction or a comment). The reader recurses once per
// level, so a miscount lets a deep enough file overflow the stack.
struct HiddenDepth {
  char const* what;
  std::string content;
};
void PrintTo(HiddenDepth const& c, std::ostream* out) { *out << c.what; }

class HiddenDepthFiles : public XmlFiles, public ::testing::WithParamInterface<HiddenDepth> {};

// Each hidden-depth document must be refused with the depth message, neither read nor left to
// overflow the stack.
TEST_P(HiddenDepthFiles, AreRefusedAsTooDeep) {
  SettingsManager settings;
  try {
    settings.addXML(file("hidden.xml", GetParam().content));
    FAIL() << "no exception";
  } catch (xml_parser_error const& error) {
    EXPECT_THAT(error.what(), HasSubstr("nested deeper than 256"));
  }
}

// 200 levels, then markup holding 200 end tags that the reader skips.
std::string levelsBehind(std::string const& open, std::string const& close) {
  // Traced: 200 levels open and 200 end tags vanish inside the markup, then the same again, so the
  // reader reaches 400 levels, closed by the final 400 end tags. A scan that counted the hidden
  // end tags would never see more than 200.
  return repeated(repeated("<a>", 200) + open + repeated("</a>", 200) + close, 2) +
         repeated("</a>", 400);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenDepthFiles,
    ::testing::Values(
        HiddenDepth{"quote in an element name", "<r><x\">" + nested(300) + "</x\"></r>"},
        HiddenDepth{"quote in an attribute name", "<r k\"ey=\"v\">" + nested(300) + "</r>"},
        HiddenDepth{"DOCTYPE with a bracketed subset", levelsBehind("<!DOCTYPE d [", "]>")},
        HiddenDepth{"processing instruction opened by <?>", levelsBehind("<?>", "?>")},
        HiddenDepth{"comment opened by <!-->", levelsBehind("<!-->", "-->")}));

TEST_F(XmlFiles, DepthLimitFollowsTheReadersMarkupRules) {
  // 256 levels, each with markup whose text looks like start tags: none of it
  // opens an element for the reader, so the file is within the limit. The
  // reader ends the text at the first NUL byte.
  std::string xml =
      "\xEF\xBB\xBF<!DOCTYPE d [<!ELEMENT a ANY> <e> <!ATTLIST a k CDATA \"<e>\">]>\n";
  for (int i = 0; i < 256; ++i) {
    xml += "<a k='\"<b>' q=\"'<c>\"><?p <d> ?><!x <f><!--<g>--> <![CDATA[<h>]]>&lt;i>";
  }
  // "</a >" puts a space before the end tag's '>'. The 300 <z> after the NUL would pass the limit
  // if the reader went on past it.
  xml += repeated("</a >", 256) + std::string(1, '\0') + repeated("<z>", 300);
  SettingsManager settings;
  EXPECT_NO_THROW(settings.addXML(file("deep.xml", xml)));
  // 256 a's in the path: the innermost element's attribute k, single-quoted in the file, keeps its
  // double quote and its "<b>".
  EXPECT_EQ(settings.get<std::string>(repeated("a.", 255) + "a.<xmlattr>.k"), "\"<b>");
}

// A folder opens as a path but is no XML file; the test expects the same exception type as for a
// broken file.
TEST_F(XmlFiles, DirectoryIsNotASettingsFile) {
  SettingsManager settings;
  EXPECT_THROW(settings.addXML(folder_.string()), xml_parser_error);
}

// The tree written and read back must compare equal, including the "&" and "<>" in the text and
// the float 0.1 read back as the same float.
TEST_F(XmlFiles, WrittenTreeReadsBackTheSame) {
  SettingsManager original;
  original.set("Settings.name", "front & <rear>");
  original.set("Settings.rate", 0.1f);
  original.pathPush("Settings");
  for (int i = 0; i < 2; ++i) {
    original.pathPush("Transform", i, nullptr);
    original.set("<xmlattr>.id", i);  // XML puts attributes first
    original.set("fromFrameName", "Sensor" + std::to_string(i));
    original.pathPop();
  }
  original.pathPop();
  std::string const name = path("saved.xml");
  original.writeXML(name);

  SettingsManager reread;
  reread.addXML(name);
  EXPECT_EQ(reread.tree(), original.tree());
  EXPECT_EQ(reread.get<float>("Settings.rate"), 0.1f);
  EXPECT_THAT(read(name), HasSubstr("encoding=\"utf-8\""));
  // The declaration names utf-8, and the first element starts on its own line with four-space
  // indentation.
  EXPECT_THAT(read(name), HasSubstr("\n<Settings>\n    <name>"));
  EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
}

// Neither failing write may create anything: the missing parent stays missing, the target folder
// stays a folder, and only that folder is left in the scratch folder.
TEST_F(XmlFiles, FailedWriteLeavesNothingBehind) {
  SettingsManager settings;
  settings.set("a", 1);
  EXPECT_THROW(settings.writeXML(path("no-such-folder/out.xml")), xml_parser_error);
  EXPECT_FALSE(fs::exists(path("no-such-folder")));
  fs::create_directory(path("a-directory"));
  EXPECT_THROW(settings.writeXML(path("a-directory")), xml_parser_error);
  EXPECT_TRUE(fs::is_directory(path("a-directory")));
  EXPECT_EQ(entries(), 1u);
}

TEST_F(XmlFiles, ModeIsWhatAPlainWriteWouldGive) {
  SettingsManager settings;
  settings.set("a", 1);
  // With umask 027 a new file gets 0666 & ~027 = 0640, the mode a plain open would give. The
  // previous mask is restored at once so that other tests are not affected.
  mode_t const previous = ::umask(027);
  settings.writeXML(path("new.xml"));
  ::umask(previous);
  EXPECT_EQ(fs::status(path("new.xml")).permissions(), fs::perms(0640));

  std::string const existing = file("existing.xml", "<old/>");
  // An existing file keeps its own mode, 0604, after being rewritten, and gets the new content.
  fs::permissions(existing, fs::perms(0604));
  settings.writeXML(existing);
  EXPECT_EQ(fs::status(existing).permissions(), fs::perms(0604));
  EXPECT_THAT(read(existing), HasSubstr("<a>1</a>"));
}

TEST_F(XmlFiles, SymbolicLinkKeepsPointingAtTheRewrittenFile) {
  std::string const target = file("target.xml", "<old/>");
  // link.xml points at target.xml.
  fs::create_symlink(target, path("link.xml"));
  SettingsManager settings;
  settings.set("a", 2);
  settings.writeXML(path("link.xml"));
  // The link must still be a link after the write, and the new content must be in the file it
  // points to.
  EXPECT_TRUE(fs::is_symlink(path("link.xml")));
  EXPECT_THAT(read(target), HasSubstr("<a>2</a>"));
}

TEST_F(XmlFiles, StreamPathLeadingToARegularFileWritesThroughTheStream) {
  // /proc/self/fd/N of a file opened for appending leads to that regular
  // file; writing through it must not replace the file behind the stream.
  std::string const target = file("redirected.xml", "");
  FILE* const stream = std::fopen(target.c_str(), "a");
  ASSERT_NE(stream, nullptr);
  std::fputs("before\n", stream);
  // Flushes "before" into the file so that it comes ahead of the settings; the checks then expect
  // before, the XML and after, in that order.
  std::fflush(stream);
  SettingsManager settings;
  settings.set("a", 3);
  settings.writeXML("/proc/self/fd/" + std::to_string(::fileno(stream)));
  std::fputs("after\n", stream);
  std::fclose(stream);
  std::string const content = read(target);
  EXPECT_THAT(content, ::testing::StartsWith("before\n"));
  EXPECT_THAT(content, HasSubstr("<a>3</a>"));
  EXPECT_THAT(content, ::testing::EndsWith("after\n"));
}

TEST_F(XmlFiles, NonRegularFileIsWrittenDirectly) {
  SettingsManager settings;
  settings.set("a", 1);
  // /dev/null is no regular file; the write must go straight to it and leave it a character
  // device.
  EXPECT_NO_THROW(settings.writeXML("/dev/null"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
