// End-to-end runs of the built settings-converter over broken, hostile and
// unusually large input files. A refused input must end the run with its
// step's message and status 255, and leave the output folder exactly as it
// was; a large or odd but valid input must be converted in full.

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "converter_run.h"

namespace {

namespace fs = std::filesystem;
using boost::property_tree::ptree;
using namespace ostrel::settings_converter::test;

std::string const TEMPLATE_UNPARSABLE =
    "\nUnable to parse Tarvio template file. Is it in the correct format?\n\n";
std::string const PELLAM_UNPARSABLE =
    "\nUnable to parse Pellam calibration file. Is it in the correct format?\n\n";
std::string const HALCETT_UNPARSABLE =
    "\nUnable to parse Halcett settings file. Is it in the correct format?\n\n";

std::string repeated(std::string const& text, std::size_t count) {
  std::string result;
  result.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

/// `depth` levels of elements, closed again.
std::string nested(std::size_t depth) { return repeated("<a>", depth) + repeated("</a>", depth); }

std::string sample(std::string const& name) { return fileText(fs::path(EXAMPLES) / name); }

/// The sample `name` with `text` inserted before its first `before`.
std::string sampleWith(std::string const& name, std::string const& before,
                       std::string const& text) {
  std::string content = sample(name);
  std::size_t const at = content.find(before);
  if (at == std::string::npos) {
    ADD_FAILURE() << before << " is not in " << name;
    return content;
  }
  return content.insert(at, text);
}

std::string templateWith(std::string const& settings) {
  return sampleWith("tarvio-template.xml", "</TarvioSettings>", settings);
}

std::string pellamWith(std::string const& content) {
  return sampleWith("pellam-kestrin.xml", "</PellamCalibration>", content);
}

/// The sample `name` cut right after the first `mark` (inside an element).
std::string sampleCutAfter(std::string const& name, std::string const& mark) {
  std::string const content = sample(name);
  std::size_t const at = content.find(mark);
  if (at == std::string::npos) ADD_FAILURE() << mark << " is not in " << name;
  return content.substr(0, at + mark.size());
}

/// Binary data: the bytes of a fixed-seed generator behind a '<', so that
/// the reader goes into the data instead of stopping at the first byte.
std::string randomBytes(std::size_t count) {
  std::mt19937 generator(20240611);
  std::string bytes = "<";
  while (bytes.size() < count) bytes += static_cast<char>(generator() & 0xFF);
  return bytes;
}

/// A Pellam calibration (Kestrin, world origin at the calibration's origin)
/// with the LiDARs `names`, the one at index i placed at x = i, unturned.
std::string pellamWithLidars(std::vector<std::string> const& names) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<PellamCalibration version=\"Kestrin\">\n"
      "  <WorldOrigin><Position x=\"0\" y=\"0\" z=\"0\"/>"
      "<Orientation yaw=\"0\" pitch=\"0\" roll=\"0\"/></WorldOrigin>\n"
      "  <Lidars>\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    xml += "    <Lidar name=\"" + names[i] + "\"><Position x=\"" + std::to_string(i) +
           "\" y=\"0\" z=\"0\"/><Orientation yaw=\"0\" pitch=\"0\" roll=\"0\"/></Lidar>\n";
  }
  return xml + "  </Lidars>\n</PellamCalibration>\n";
}

std::string const LATIN1_NORTH = "n\xF6rd";    // "nörd" in Latin-1
std::string const UTF8_NORTH = "n\xC3\xB6rd";  // the same name in UTF-8
std::string const LATIN1_EAST = "\xE9st";

/// The crafted input files, by name, made into a test's scratch folder when a
/// case names them.
std::map<std::string, std::function<std::string()>> const INPUTS{
    {"truncated-template.xml",
     [] { return sampleCutAfter("tarvio-template.xml", "<Clustering>\n        <tole"); }},
    {"truncated-pellam.xml",
     [] {
       return sampleCutAfter("pellam-kestrin.xml",
                             "<Lidar name=\"north\">\n            <Position x=\"0\" y=");
     }},
    {"random.bin", [] { return randomBytes(4096); }},
    {"nul.bin", [] { return std::string(1024, '\0'); }},
    {"empty.xml", [] { return std::string(); }},
    {"declaration-only.xml",
     [] { return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"); }},
    {"comment-only.xml",
     [] { return std::string("<?xml version=\"1.0\"?>\n<!-- <TarvioSettings/> -->\n"); }},
    {"duplicate-section.ini", [] { return sample("halcett.ini") + "\n[Ground]\nHeight=-2\n"; }},
    {"duplicate-key.ini",
     [] {
       return std::string("[Sensor]\nFrameRate=10\nMinRange=0.8\nMaxRange=120\nFrameRate=12\n");
     }},
    {"template-deep-100000.xml", [] { return templateWith(nested(100000)); }},
    {"pellam-deep-100000.xml", [] { return pellamWith(nested(100000)); }},
    {"template-deep-3000.xml", [] { return templateWith(nested(3000)); }},
    {"pellam-deep-3000.xml", [] { return pellamWith(nested(3000)); }},
    // Levels the reader opens behind a quote in an element name, and behind a
    // quote in an attribute name: a depth count that took either quote for the
    // start of an attribute value would miss them.
    {"template-deep-behind-quoted-name.xml",
     [] { return templateWith("<x\">" + nested(100000) + "</x\">"); }},
    {"pellam-deep-behind-quoted-attribute.xml",
     [] { return pellamWith("<x k\"ey=\"v\">" + nested(100000) + "</x>"); }},
    {"pellam-utf8-name.xml", [] { return pellamWithLidars({UTF8_NORTH}); }},
    {"blocker", [] { return std::string("a regular file, not a folder\n"); }},
};

/// A scratch folder per test: inputs in it, the output folder below it.
class ConverterScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    scratch_ = fs::absolute("converter_bad_input_scratch") / name;
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "output");
    output_ = (scratch_ / "output" / "out.xml").string();
  }

  void TearDown() override { fs::remove_all(scratch_); }

  /// `name` as a path: a sample of examples/settings/, or a crafted input made
  /// into the scratch folder.
  std::string file(std::string const& name) const {
    fs::path const sample = fs::path(EXAMPLES) / name;
    if (fs::exists(sample)) return sample.string();
    fs::path const crafted = scratch_ / name;
    auto const input = INPUTS.find(name);
    if (input == INPUTS.end()) {
      ADD_FAILURE() << "no input named " << name;
    } else if (!fs::exists(crafted)) {
      writeFile(crafted, input->second());
    }
    return crafted.string();
  }

  std::set<std::string> outputFolder() const {
    std::set<std::string> names;
    for (auto const& entry : fs::directory_iterator(scratch_ / "output")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  RunResult run(std::vector<std::string> const& args) const { return runConverter(args, scratch_); }

  fs::path scratch_;
  std::string output_;
};

struct RefusedRun {
  char const* name;
  std::vector<std::string> args;  // "@out" is the output path, "@name" is file(name)
  std::string out;
  std::string err;  // "@name" at the start of a word is file(name)
};
void PrintTo(RefusedRun const& c, std::ostream* out) { *out << c.name; }

class RefusedInputs : public ConverterScratch, public ::testing::WithParamInterface<RefusedRun> {
 protected:
  /// `text` with each "@word" replaced by the output path ("@out") or by
  /// file(word).
  std::string expand(std::string const& text) const {
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] != '@') {
        result += text[i++];
        continue;
      }
      std::size_t end = i + 1;
      while (end < text.size() && text[end] != '/' && text[end] != ':' && text[end] != ' ') ++end;
      std::string const word = text.substr(i + 1, end - i - 1);
      result += word == "out" ? output_ : file(word);
      i = end;
    }
    return result;
  }

  /// Runs the case and checks its report and that the output folder holds
  /// `before` afterwards, `previous` being the existing output's bytes.
  void runRefused(std::set<std::string> const& before, std::string const* previous) {
    RefusedRun const& c = GetParam();
    std::vector<std::string> args;
    for (std::string const& arg : c.args) args.push_back(expand(arg));
    RunResult const result = run(args);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, expand(c.out));
    EXPECT_EQ(result.err, expand(c.err));
    // No output, no half-written or temporary file, and an existing output
    // keeps its bytes.
    EXPECT_EQ(outputFolder(), before);
    if (previous != nullptr) {
      EXPECT_EQ(fileText(output_), *previous);
    }
  }
};

TEST_P(RefusedInputs, ReportTheStepAndLeaveTheOutputFolderAsItWas) {
  {
    SCOPED_TRACE("no output file yet");
    runRefused({}, nullptr);
  }
  {
    SCOPED_TRACE("an existing output file");
    std::string const previous = "<previous>settings</previous>\n";
    writeFile(output_, previous);
    runRefused({"out.xml"}, &previous);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInputs,
    ::testing::Values(
        RefusedRun{"TruncatedTemplate",
                   {"-t", "@truncated-template.xml", "-o", "@out", "-g", "@halcett.ini"},
                   "",
                   TEMPLATE_UNPARSABLE},
        RefusedRun{"TruncatedPellamFile",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-v", "@truncated-pellam.xml", "-l",
                    "north"},
                   "",
                   PELLAM_UNPARSABLE},
        RefusedRun{"RandomBytesAsTemplate",
                   {"-t", "@random.bin", "-o", "@out", "-g", "@halcett.ini"},
                   "",
                   TEMPLATE_UNPARSABLE},
        RefusedRun{"RandomBytesAsPellamFile",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-v", "@random.bin", "-l", "north"},
                   "",
                   PELLAM_UNPARSABLE},
        // The reader ends the text at the first NUL byte, so NUL bytes read
        // as a document without a root element.
        RefusedRun{"NulBytesAsTemplate",
                   {"-t", "@nul.bin", "-o", "@out", "-g", "@halcett.ini"},
                   "",
                   TEMPLATE_UNPARSABLE},
        RefusedRun{"NulBytesAsPellamFile",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-v", "@nul.bin", "-l", "north"},
                   "",
                   PELLAM_UNPARSABLE},
        // A file with no root element is no XML document: refused when read,
        // not later as a template without places for the settings.
        RefusedRun{"EmptyTemplate",
                   {"-t", "@empty.xml", "-o", "@out", "-g", "@halcett.ini"},
                   "",
                   TEMPLATE_UNPARSABLE},
        RefusedRun{"TemplateWithOnlyTheDeclaration",
                   {"-t", "@declaration-only.xml", "-o", "@out", "-v", "@pellam-kestrin.xml", "-l",
                    "north"},
                   "",
                   TEMPLATE_UNPARSABLE},
        RefusedRun{"TemplateWithOnlyAComment",
                   {"-t", "@comment-only.xml", "-o", "@out", "-g", "@halcett.ini"},
                   "",
                   TEMPLATE_UNPARSABLE},
        RefusedRun{"EmptyPellamFile",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-v", "@empty.xml", "-l", "north"},
                   "",
                   PELLAM_UNPARSABLE},
        RefusedRun{"IniWithADuplicateSection",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-g", "@duplicate-section.ini"},
                   "",
                   HALCETT_UNPARSABLE},
        RefusedRun{"IniWithADuplicateKeyInASection",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-g", "@duplicate-key.ini"},
                   "",
                   HALCETT_UNPARSABLE},
        RefusedRun{"TemplateIsAFolder",
                   {"-t", EXAMPLES, "-o", "@out", "-g", "@halcett.ini"},
                   "",
                   TEMPLATE_UNPARSABLE},
        RefusedRun{"PellamFileIsAFolder",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-v", EXAMPLES, "-l", "north"},
                   "",
                   PELLAM_UNPARSABLE},
        RefusedRun{"OutputFolderIsARegularFile",
                   {"-t", "@tarvio-template.xml", "-o", "@blocker/out.xml", "-g", "@halcett.ini"},
                   BEGINNING + HALCETT_STEP,
                   "\nUnable to write Tarvio xml file: @blocker/out.xml: Not a directory\n"},
        RefusedRun{"Template100000LevelsDeep",
                   {"-t", "@template-deep-100000.xml", "-o", "@out", "-g", "@halcett.ini"},
                   "",
                   TEMPLATE_UNPARSABLE},
        RefusedRun{"PellamFile100000LevelsDeep",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-v", "@pellam-deep-100000.xml",
                    "-l", "north"},
                   "",
                   PELLAM_UNPARSABLE},
        // A few thousand levels are still far beyond the limit of 256.
        RefusedRun{"Template3000LevelsDeep",
                   {"-t", "@template-deep-3000.xml", "-o", "@out", "-g", "@halcett.ini"},
                   "",
                   TEMPLATE_UNPARSABLE},
        RefusedRun{"PellamFile3000LevelsDeep",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-v", "@pellam-deep-3000.xml", "-l",
                    "north"},
                   "",
                   PELLAM_UNPARSABLE},
        RefusedRun{
            "TemplateDeepBehindAQuoteInAnElementName",
            {"-t", "@template-deep-behind-quoted-name.xml", "-o", "@out", "-g", "@halcett.ini"},
            "",
            TEMPLATE_UNPARSABLE},
        RefusedRun{"PellamFileDeepBehindAQuoteInAnAttributeName",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-v",
                    "@pellam-deep-behind-quoted-attribute.xml", "-l", "north"},
                   "",
                   PELLAM_UNPARSABLE},
        // Names are compared byte for byte: a Latin-1 name on the command line
        // is not the UTF-8 spelling of the same name in the file.
        RefusedRun{"Latin1LidarNameAgainstItsUtf8Spelling",
                   {"-t", "@tarvio-template.xml", "-o", "@out", "-v", "@pellam-utf8-name.xml", "-l",
                    LATIN1_NORTH},
                   BEGINNING + PELLAM_STEP,
                   "The LiDAR \"" + LATIN1_NORTH + "\" is not in the Pellam calibration\n"}),
    [](auto const& info) { return info.param.name; });

ptree readOutput(std::string const& path) {
  ptree tree;
  boost::property_tree::read_xml(path, tree, boost::property_tree::xml_parser::trim_whitespace);
  return tree;
}

std::vector<ptree> transforms(ptree const& settings) {
  std::vector<ptree> records;
  for (auto const& [tag, node] : settings.get_child("TarvioSettings.Transforms")) {
    if (tag == "Transform") records.push_back(node);
  }
  return records;
}

/// The Halcett values of examples/settings/halcett.ini as the conversion
/// table gives them.
void expectSampleHalcettValues(ptree const& settings) {
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Input.frameRate"), "10");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Input.minRange"), "0.8");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Input.maxRange"), "120");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Ground.height"), "-1.85");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Ground.maxSlope"), "0.20943951023931953");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Tracking.coastTime"), "1.5");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Tracking.minClusterPoints"), "8");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Tracking.classifyObjects"), "true");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Output.port"), "9470");
}

/// The large inputs, made once per test program into a folder of their own
/// and only when a test asks for them.
class LargeInputs : public ConverterScratch {
 protected:
  static constexpr std::size_t EXTRA_SETTINGS = 30000;  // of 1000 bytes each
  static constexpr std::size_t EXTRA_SECTIONS = 2000;
  static constexpr std::size_t KEYS_PER_SECTION = 100;  // of 100 bytes each

  static void SetUpTestSuite() {
    // One folder per test program run: CTest may run this suite's tests as
    // parallel processes, and each removes its folder when it ends.
    folder_ =
        fs::absolute("converter_bad_input_scratch") / ("LargeInputs-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  static std::string extraValue(std::size_t i) {
    return std::to_string(i) + ":" + std::string(1000 - std::to_string(i).size() - 1, 'v');
  }

  /// The sample template with EXTRA_SETTINGS more settings (some 30 MB) in an
  /// Extra section: the settings s0, s1, ... with the values extraValue(i).
  static std::string hugeTemplate() {
    fs::path const path = folder_ / "huge-template.xml";
    if (!fs::exists(path)) {
      std::string extra = "<Extra>\n";
      for (std::size_t i = 0; i < EXTRA_SETTINGS; ++i) {
        std::string const tag = "s" + std::to_string(i);
        extra += "<" + tag + ">" + extraValue(i) + "</" + tag + ">\n";
      }
      writeFile(path, templateWith(extra + "</Extra>\n"));
    }
    return path.string();
  }

  /// The sample INI with, before it, EXTRA_SECTIONS sections of
  /// KEYS_PER_SECTION keys and, in its Sensor section, as many keys again:
  /// some 40 MB of keys the conversion does not know.
  static std::string hugeIni() {
    fs::path const path = folder_ / "huge.ini";
    if (!fs::exists(path)) {
      std::string const value(92, 'k');
      std::string extraKeys;
      for (std::size_t i = 0; i < KEYS_PER_SECTION; ++i) {
        extraKeys += "Key" + std::to_string(1000 + i) + "=" + value + "\n";
      }
      std::string text;
      for (std::size_t s = 0; s < EXTRA_SECTIONS; ++s) {
        text += "[Extra" + std::to_string(s) + "]\n" + extraKeys;
      }
      std::string ini = sample("halcett.ini");
      std::size_t const sensor = ini.find("[Sensor]\n") + std::string("[Sensor]\n").size();
      std::string sensorKeys;
      for (std::size_t s = 0; s < EXTRA_SECTIONS; ++s) {
        for (std::size_t i = 0; i < KEYS_PER_SECTION; ++i) {
          sensorKeys += "Unknown" + std::to_string(s * KEYS_PER_SECTION + i) + "=" + value + "\n";
        }
      }
      writeFile(path, text + ini.insert(sensor, sensorKeys));
    }
    return path.string();
  }

  static fs::path folder_;
};

fs::path LargeInputs::folder_;

TEST_F(LargeInputs, TemplateOfTensOfMegabytesIsConvertedInFull) {
  std::string const huge = hugeTemplate();
  ASSERT_GT(fs::file_size(huge), 30'000'000u);
  RunResult const result = run({"-t", huge, "-o", output_, "-g", file("halcett.ini")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, BEGINNING + HALCETT_STEP + successText(output_));
  EXPECT_EQ(result.err, "");
  ptree const settings = readOutput(output_);
  expectSampleHalcettValues(settings);
  // Every extra setting is kept, in order and with its value.
  ptree const& extra = settings.get_child("TarvioSettings.Extra");
  ASSERT_EQ(extra.size(), EXTRA_SETTINGS);
  std::size_t i = 0;
  for (auto const& [tag, node] : extra) {
    ASSERT_EQ(tag, "s" + std::to_string(i));
    ASSERT_EQ(node.data(), extraValue(i));
    ++i;
  }
  EXPECT_EQ(outputFolder(), std::set<std::string>{"out.xml"});
}

TEST_F(LargeInputs, IniOfTensOfMegabytesIsConverted) {
  std::string const huge = hugeIni();
  ASSERT_GT(fs::file_size(huge), 30'000'000u);
  RunResult const result = run({"-t", file("tarvio-template.xml"), "-o", output_, "-g", huge});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, BEGINNING + HALCETT_STEP + successText(output_));
  EXPECT_EQ(result.err, "");
  ptree const settings = readOutput(output_);
  expectSampleHalcettValues(settings);
  // Keys the conversion does not know add nothing to the output.
  std::vector<std::string> sections;
  for (auto const& [tag, node] : settings.get_child("TarvioSettings")) sections.push_back(tag);
  EXPECT_EQ(sections, (std::vector<std::string>{"Input", "Ground", "Clustering", "Tracking",
                                                "Output", "Transforms"}));
  EXPECT_EQ(settings.get_child("TarvioSettings.Input").size(), 3u);
}

TEST_F(ConverterScratch, TemplateNestedToTheLimitIsConverted) {
  // TarvioSettings is level 1: 255 more levels reach the limit of 256.
  writeFile(scratch_ / "deepest.xml", templateWith(nested(255)));
  RunResult const result =
      run({"-t", (scratch_ / "deepest.xml").string(), "-o", output_, "-g", file("halcett.ini")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  ptree const settings = readOutput(output_);
  expectSampleHalcettValues(settings);
  EXPECT_TRUE(settings.get_child_optional("TarvioSettings." + repeated("a.", 254) + "a"));
  EXPECT_FALSE(settings.get_child_optional("TarvioSettings." + repeated("a.", 255) + "a"));
}

TEST_F(ConverterScratch, Latin1NamesAndValuesPassThroughByteForByte) {
  std::string const cafe = "Caf\xE9";
  writeFile(scratch_ / "template.xml",
            templateWith("<" + cafe + " note=\"na\xEFve\">cr\xE8me</" + cafe + ">\n"));
  std::string ini = sample("halcett.ini");
  ini.replace(ini.find("192.168.10.20"), 13, "h\xF6st");
  writeFile(scratch_ / "halcett.ini", ini);
  writeFile(scratch_ / "pellam.xml", pellamWithLidars({LATIN1_NORTH, LATIN1_EAST}));

  RunResult const result =
      run({"-t", (scratch_ / "template.xml").string(), "-o", output_, "-g",
           (scratch_ / "halcett.ini").string(), "-v", (scratch_ / "pellam.xml").string(), "-l",
           LATIN1_EAST + "," + LATIN1_NORTH});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, BEGINNING + HALCETT_STEP + PELLAM_STEP + successText(output_));
  EXPECT_EQ(result.err, "");
  ptree const settings = readOutput(output_);
  EXPECT_EQ(settings.get<std::string>("TarvioSettings.Output.address"), "h\xF6st");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings." + cafe), "cr\xE8me");
  EXPECT_EQ(settings.get<std::string>("TarvioSettings." + cafe + ".<xmlattr>.note"), "na\xEFve");
  std::vector<ptree> const records = transforms(settings);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].get<std::string>("toFrameName"), LATIN1_EAST);
  EXPECT_EQ(records[1].get<std::string>("toFrameName"), LATIN1_NORTH);
  // The east LiDAR stands at x = 1: the world origin lies 1 m behind it.
  EXPECT_EQ(std::stod(records[0].get<std::string>("Position.x")), -1.0);
}

TEST_F(ConverterScratch, AThousandLidarsAreWrittenInListOrder) {
  constexpr std::size_t count = 1000;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("lidar" + std::to_string(i));
  writeFile(scratch_ / "pellam.xml", pellamWithLidars(names));
  // The list names them in another order than the file: every seventh index
  // modulo 1000 (7 and 1000 are coprime, so each index comes once).
  std::vector<std::size_t> order;
  std::string list;
  for (std::size_t k = 0; k < count; ++k) {
    order.push_back(k * 7 % count);
    list += (k == 0 ? "" : ",") + names[order.back()];
  }

  RunResult const result = run({"-t", file("tarvio-template.xml"), "-o", output_, "-v",
                                (scratch_ / "pellam.xml").string(), "-l", list});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, BEGINNING + PELLAM_STEP + successText(output_));
  EXPECT_EQ(result.err, "");
  std::vector<ptree> const records = transforms(readOutput(output_));
  ASSERT_EQ(records.size(), count);
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t const i = order[k];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(records[k].get<std::string>("fromFrameName"), "Global");
    EXPECT_EQ(records[k].get<std::string>("toFrameName"), names[i]);
    // LiDAR i stands unturned at x = i, so the world origin is at x = -i in
    // its coordinates.
    EXPECT_EQ(std::stod(records[k].get<std::string>("Position.x")), -static_cast<double>(i));
    EXPECT_EQ(std::stod(records[k].get<std::string>("Quaternion.w")), 1.0);
  }
}

}  // namespace
