/*
 * Tests reading and writing a sensor pose in a settings store whose current path is
 * "Sensors.Lidar". getPose reads a position and an orientation chosen by "orientationMethod",
 * getQuaternionFromYPR reads an angle record at the current path, and setPose writes a quaternion
 * record beside an angle record. The fixture pushes the path in SetUp and captures log records, so
 * each test can count the warnings logged and check that the store's path and depth are left as
 * SetUp set them. Parameterised suites cover the letter case of the method, the angle units,
 * missing or unparsable keys, and a round trip through an XML file.
 */
#include <ostrel/core/pose_settings.h>

#include <ostrel/settings/settings_manager.h>

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include "capture_sink.h"

#include "quaternion_matchers.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using Eigen::Quaternionf;
using Eigen::Vector3f;

constexpr double PI = 3.14159265358979323846;

// Eigen's four-scalar constructor takes w first, so this is w = cos(θ/2), z = sin(θ/2): for θ =
// π/2 both are about 0.7071.
Quaternionf aboutZ(double radians) {
  return Quaternionf(static_cast<float>(std::cos(radians / 2)), 0.0f, 0.0f,
                     static_cast<float>(std::sin(radians / 2)));
}

using test::coefficientsNear;

/// A store standing at "Sensors.Lidar", with log records captured and the
/// console silenced.
class PoseSettingsTest : public testing::CapturedLogging {
 protected:
  // Pushing "Sensors" then "Lidar" makes every key the tests set relative to "Sensors.Lidar",
  // which is the path and depth expectPositionUnchanged checks.
  void SetUp() override {
    CapturedLogging::SetUp();
    settings_.pathPush("Sensors");
    settings_.pathPush("Lidar");
  }

  /// Messages of the warn and error records logged so far.
  std::vector<std::string> warnings() const {
    std::vector<std::string> messages;
    for (LogRecord const& record : records()) {
      // The `>=` comparison keeps warn and every level ranked above it.
      if (record.level >= OSTREL_LOG_WARN) messages.push_back(record.message);
    }
    return messages;
  }

  /// A hand-written record: position (1, 2, 3), a non-unit quaternion record
  /// and an angle record of yaw 90 in `units`.
  void writeRecord(std::string const& method, std::string const& units = "degrees") {
    // The record carries both orientation records, so either method can be selected. The
    // quaternion (x, y, z, w) = (0, 0, 0.6, 0.9) has norm √1.17, not 1, so a test can tell whether
    // it came back normalised. Yaw 90 with pitch and roll at 0 is a quarter turn about Z when read
    // as degrees.
    settings_.set("Position.x", 1.0f);
    settings_.set("Position.y", 2.0f);
    settings_.set("Position.z", 3.0f);
    settings_.set<std::string>("orientationMethod", method);
    settings_.set("Quaternion.x", 0.0f);
    settings_.set("Quaternion.y", 0.0f);
    settings_.set("Quaternion.z", 0.6f);
    settings_.set("Quaternion.w", 0.9f);
    settings_.set("EulerYPR.yaw", 90.0f);
    settings_.set("EulerYPR.pitch", 0.0f);
    settings_.set("EulerYPR.roll", 0.0f);
    settings_.set<std::string>("EulerYPR.units", units);
  }

  // Reads and writes must leave the store's path as SetUp set it, including when a read throws
  // partway through, as the bad-record tests check.
  void expectPositionUnchanged() const {
    EXPECT_EQ(settings_.currentPath(), "Sensors.Lidar");
    EXPECT_EQ(settings_.pathDepth(), 2u);
  }

  SettingsManager settings_;
};

// ---------------------------------------------------------------------------
// Which record "orientationMethod" selects.

struct MethodCase {
  char const* name;
  std::string method;
  Quaternionf expected;
  // True when exactly one warning is expected, and that warning must quote the method.
  bool warns;
};

// Printing only the name keeps gtest's failure messages readable.
std::ostream& operator<<(std::ostream& out, MethodCase const& c) { return out << c.name; }

class PoseMethodTest : public PoseSettingsTest, public ::testing::WithParamInterface<MethodCase> {};

// The method is matched ignoring letter case but otherwise exactly. A value that is not recognised
// gives the identity orientation and one warning quoting the value. The timestamp is expected to
// be 0 because the record holds none.
TEST_P(PoseMethodTest, SelectsTheRecordIgnoringLetterCase) {
  writeRecord(GetParam().method);
  Pose const pose = getPose(settings_);
  EXPECT_EQ(pose.position, Vector3f(1, 2, 3));
  EXPECT_EQ(pose.timestamp, 0);
  EXPECT_TRUE(coefficientsNear(pose.orientation, GetParam().expected));
  expectPositionUnchanged();
  std::vector<std::string> const logged = warnings();
  ASSERT_EQ(logged.size(), GetParam().warns ? 1u : 0u);
  if (GetParam().warns) {
    EXPECT_NE(logged[0].find("\"" + GetParam().method + "\""), std::string::npos) << logged[0];
  }
}

// Constructor order is (w, x, y, z), so this is the (0, 0, 0.6, 0.9) that writeRecord stores; the
// "quaternion" method is expected to return it unnormalised.
Quaternionf const STORED(0.9f, 0.0f, 0.0f, 0.6f);  // as written, not normalised
Quaternionf const YAW_90 = aboutZ(PI / 2);

// Neither spaces nor an empty value are accepted: " quaternion" and "" both fall back with a
// warning. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Methods, PoseMethodTest,
    ::testing::Values(MethodCase{"quaternion", "quaternion", STORED, false},
                      MethodCase{"QUATERNION", "QUATERNION", STORED, false},
                      MethodCase{"QuAtErNiOn", "QuAtErNiOn", STORED, false},
                      MethodCase{"eulerypr", "eulerypr", YAW_90, false},
                      MethodCase{"EulerYPR", "EulerYPR", YAW_90, false},
                      MethodCase{"empty", "", Quaternionf::Identity(), true},
                      MethodCase{"misspelt", "quaternoin", Quaternionf::Identity(), true},
                      MethodCase{"padded", " quaternion", Quaternionf::Identity(), true}),
    [](::testing::TestParamInfo<MethodCase> const& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Angle records and their units.

struct UnitsCase {
  char const* name;
  std::string units;
  Quaternionf expected;
  bool warns;
};

std::ostream& operator<<(std::ostream& out, UnitsCase const& c) { return out << c.name; }

class PoseUnitsTest : public PoseSettingsTest, public ::testing::WithParamInterface<UnitsCase> {};

// Only the exact text "radians" switches to radians. Every other value is read as degrees, and any
// value besides "degrees" or "radians" logs one warning quoting it.
TEST_P(PoseUnitsTest, OnlyExactRadiansMeansRadians) {
  writeRecord("eulerypr", GetParam().units);
  // getQuaternionFromYPR reads from the current path, so the test steps into the angle record
  // first.
  settings_.pathPush("EulerYPR");
  EXPECT_TRUE(coefficientsNear(getQuaternionFromYPR(settings_), GetParam().expected, 1e-5f));
  std::vector<std::string> const logged = warnings();
  ASSERT_EQ(logged.size(), GetParam().warns ? 1u : 0u);
  if (GetParam().warns) {
    EXPECT_NE(logged[0].find("\"" + GetParam().units + "\""), std::string::npos) << logged[0];
  }
}

// "Radians", "deg" and "" all give the degrees result YAW_90, each with one warning.
INSTANTIATE_TEST_SUITE_P(
    Units, PoseUnitsTest,
    ::testing::Values(UnitsCase{"degrees", "degrees", YAW_90, false},
                      // 90 rad is 2.04 rad (under 120°) past whole turns: w stays positive.
                      UnitsCase{"radians", "radians", aboutZ(90.0), false},
                      UnitsCase{"capitalised_radians", "Radians", YAW_90, true},
                      UnitsCase{"abbreviated", "deg", YAW_90, true},
                      UnitsCase{"empty", "", YAW_90, true}),
    [](::testing::TestParamInfo<UnitsCase> const& info) { return info.param.name; });

// The expected product Rx(roll)·Ry(pitch)·Rz(yaw) turns a vector by yaw first, then by pitch about
// the fixed Y axis, then by roll about the fixed X axis. The keys are set directly at
// "Sensors.Lidar" because the function reads from the current path.
TEST_F(PoseSettingsTest, AngleRecordIsExtrinsicYawPitchRoll) {
  settings_.set("yaw", 30.0f);
  settings_.set("pitch", -20.0f);
  settings_.set("roll", 45.0f);
  settings_.set<std::string>("units", "degrees");
  // The three angles differ, so swapping any two axes or reversing the order would fail the 1e-6
  // check.
  double const deg = PI / 180;
  Quaternionf const expected(Eigen::AngleAxisf(static_cast<float>(45 * deg), Vector3f::UnitX()) *
                             Eigen::AngleAxisf(static_cast<float>(-20 * deg), Vector3f::UnitY()) *
                             Eigen::AngleAxisf(static_cast<float>(30 * deg), Vector3f::UnitZ()));
  EXPECT_TRUE(coefficientsNear(getQuaternionFromYPR(settings_), expected, 1e-6f));
}

// Raising the log level to trace captures the store's "got <path>, value: <v>" records, which
// fixes the reading order as yaw, pitch, roll, then units.
TEST_F(PoseSettingsTest, AnglesAreReadYawPitchRollThenUnits) {
  writeRecord("eulerypr");
  settings_.pathPush("EulerYPR");
  load("level=trace");
  getQuaternionFromYPR(settings_);

  std::vector<std::string> reads;
  for (LogRecord const& record : records()) {
    // rfind starting at position 0 only matches at the start, so this is a prefix test.
    if (record.level == OSTREL_LOG_TRACE && record.message.rfind("got ", 0) == 0) {
      reads.push_back(record.message);
    }
  }
  std::string const at = "got Sensors.Lidar.EulerYPR.";
  EXPECT_EQ(reads, (std::vector<std::string>{at + "yaw, value: 90", at + "pitch, value: 0",
                                             at + "roll, value: 0", at + "units, value: degrees"}));
}

// When several keys are missing, the ptree_bad_path exception names the first one in reading
// order. For example, with yaw and roll removed it reports yaw. Each pass rewrites the whole
// record, which restores the keys deleted before.
TEST_F(PoseSettingsTest, RecordMissingSeveralAnglesReportsTheFirstInReadingOrder) {
  struct Missing {
    std::vector<std::string> keys;
    std::string reported;
  };
  for (Missing const& c :
       {Missing{{"yaw", "roll"}, "yaw"}, Missing{{"pitch", "roll"}, "pitch"},
        Missing{{"yaw", "pitch", "roll"}, "yaw"}, Missing{{"roll", "units"}, "roll"}}) {
    writeRecord("eulerypr");
    settings_.pathPush("EulerYPR");
    for (std::string const& key : c.keys) settings_.deletePath(key);
    try {
      getQuaternionFromYPR(settings_);
      ADD_FAILURE() << "no ptree_bad_path for " << c.reported;
    } catch (boost::property_tree::ptree_bad_path const& error) {
      // The dumped path is the key relative to the record, for example "yaw", not the full store
      // path.
      EXPECT_EQ(error.path<boost::property_tree::ptree::path_type>().dump(), c.reported);
    }
    // Popping "EulerYPR" returns to "Sensors.Lidar", so the next writeRecord writes the record in
    // the same place.
    settings_.pathPop();
  }
}

// ---------------------------------------------------------------------------
// Missing or unreadable keys.

struct BadRecordCase {
  char const* name;
  std::string method;
  std::string key;
  std::optional<std::string> value;  // none: the key is removed
  // True expects ptree_bad_data, for a key that is present but does not parse ("abc", ""); false
  // expects ptree_bad_path, for a removed key.
  bool badData;
};

std::ostream& operator<<(std::ostream& out, BadRecordCase const& c) { return out << c.name; }

class PoseBadRecordTest : public PoseSettingsTest,
                          public ::testing::WithParamInterface<BadRecordCase> {};

// getPose lets the store's exception escape, and the path is still left at "Sensors.Lidar", even
// when the failure happens inside the EulerYPR record.
TEST_P(PoseBadRecordTest, ThrowsTheStoreExceptionAndLeavesThePosition) {
  BadRecordCase const& c = GetParam();
  writeRecord(c.method);
  if (c.value) {
    settings_.set<std::string>(c.key, *c.value);
  } else {
    settings_.deletePath(c.key);
  }
  if (c.badData) {
    EXPECT_THROW(getPose(settings_), boost::property_tree::ptree_bad_data);
  } else {
    EXPECT_THROW(getPose(settings_), boost::property_tree::ptree_bad_path);
  }
  expectPositionUnchanged();
}

// Each case breaks a key that the selected method actually reads.
INSTANTIATE_TEST_SUITE_P(
    Records, PoseBadRecordTest,
    ::testing::Values(
        BadRecordCase{"no_position_x", "quaternion", "Position.x", std::nullopt, false},
        BadRecordCase{"no_method", "quaternion", "orientationMethod", std::nullopt, false},
        BadRecordCase{"no_quaternion_w", "quaternion", "Quaternion.w", std::nullopt, false},
        BadRecordCase{"no_roll", "eulerypr", "EulerYPR.roll", std::nullopt, false},
        BadRecordCase{"no_units", "eulerypr", "EulerYPR.units", std::nullopt, false},
        BadRecordCase{"text_position", "quaternion", "Position.y", "abc", true},
        BadRecordCase{"empty_pitch", "eulerypr", "EulerYPR.pitch", "", true}),
    [](::testing::TestParamInfo<BadRecordCase> const& info) { return info.param.name; });

// With "eulerypr" selected, removing the whole Quaternion subtree does not matter.
TEST_F(PoseSettingsTest, OnlyTheSelectedOrientationRecordIsRequired) {
  writeRecord("eulerypr");
  settings_.deletePath("Quaternion");
  EXPECT_TRUE(coefficientsNear(getPose(settings_).orientation, YAW_90, 1e-6f));
}

// ---------------------------------------------------------------------------
// Records written by setPose, saved to a file and read back.

struct RoundTripCase {
  char const* name;
  Quaternionf orientation;
  Quaternionf expected;  // the unit quaternion with the sign of the matrix rule
};

std::ostream& operator<<(std::ostream& out, RoundTripCase const& c) { return out << c.name; }

class PoseRoundTripTest : public PoseSettingsTest,
                          public ::testing::WithParamInterface<RoundTripCase> {};

// setPose writes a quaternion record, "orientationMethod" = "quaternion" and an angle record in
// radians. After writeXML and addXML into a fresh store, getPose must give back the same position
// and the normalised orientation carrying the expected sign. The timestamp 77 is not read back; 0
// is expected.
TEST_P(PoseRoundTripTest, ReadsBackTheUnitQuaternionThroughAFile) {
  Pose pose;
  pose.position = Vector3f(0.1f, -2.5f, 1e-3f);
  pose.orientation = GetParam().orientation;
  pose.timestamp = 77;
  setPose(settings_, pose);
  expectPositionUnchanged();
  EXPECT_EQ(settings_.get<std::string>("orientationMethod"), "quaternion");
  EXPECT_EQ(settings_.get<std::string>("EulerYPR.units"), "radians");

  // Each case uses its own file name, and the file is removed once it has been loaded.
  std::string const file = std::string("pose_settings_") + GetParam().name + ".xml";
  settings_.writeXML(file);
  // The fresh store starts at its root, so the path is pushed again before reading.
  SettingsManager loaded;
  loaded.addXML(file);
  std::remove(file.c_str());
  loaded.pathPush("Sensors");
  loaded.pathPush("Lidar");

  Pose const read = getPose(loaded);
  EXPECT_EQ(read.position, pose.position);
  EXPECT_EQ(read.timestamp, 0);
  EXPECT_TRUE(coefficientsNear(read.orientation, GetParam().expected));

  // The angle record written beside it describes the same rotation.
  loaded.pathPush("EulerYPR");
  Quaternionf const fromAngles = getQuaternionFromYPR(loaded);
  // angularDistance treats q and −q as the same rotation, so this compares rotations rather than
  // coefficients.
  EXPECT_LE(fromAngles.angularDistance(GetParam().expected), 1e-5f);
  // No warnings are expected, because the method and units that setPose writes are both
  // recognised.
  EXPECT_TRUE(warnings().empty());
}

float const SIN_75 = static_cast<float>(std::sin(75 * PI / 180));
float const COS_75 = static_cast<float>(std::cos(75 * PI / 180));
float const HALF_SQRT2 = static_cast<float>(std::sqrt(0.5));
// This is the norm of the (w, z) = (0.9, 0.6) case, so the expected value is that quaternion
// divided by it.
float const SQRT_1_17 = static_cast<float>(std::sqrt(0.9 * 0.9 + 0.6 * 0.6));
// A turn of 1 rad about the normalised axis (1, 2, 3), which has no special sign or axis.
Quaternionf const GENERIC(Eigen::AngleAxisf(1.0f, Vector3f(1, 2, 3).normalized()));

// (−1, 0, 0, 0) is expected to come back as the identity, and (2, 0, 0, 2) as (√½, 0, 0, √½): the
// sign is not kept and the norm is divided out.
INSTANTIATE_TEST_SUITE_P(
    Orientations, PoseRoundTripTest,
    ::testing::Values(RoundTripCase{"identity", Quaternionf::Identity(), Quaternionf::Identity()},
                      RoundTripCase{"negated_identity", Quaternionf(-1, 0, 0, 0),
                                    Quaternionf::Identity()},
                      RoundTripCase{"non_unit", Quaternionf(2, 0, 0, 2),
                                    Quaternionf(HALF_SQRT2, 0, 0, HALF_SQRT2)},
                      // Positive trace: through the unnormalised matrix this would come back
                      // as (0, 0, 0.645, 0.764), a turn of 80° instead of 67°.
                      RoundTripCase{"non_unit_positive_trace", Quaternionf(0.9f, 0, 0, 0.6f),
                                    Quaternionf(0.9f / SQRT_1_17, 0, 0, 0.6f / SQRT_1_17)},
                      RoundTripCase{"generic", GENERIC, GENERIC},
                      // −150° about X: beyond 120° the rule makes x positive, so w turns negative.
                      RoundTripCase{"roll_minus_150", Quaternionf(COS_75, -SIN_75, 0, 0),
                                    Quaternionf(-COS_75, SIN_75, 0, 0)}),
    [](::testing::TestParamInfo<RoundTripCase> const& info) { return info.param.name; });

}  // namespace
}  // namespace ostrel
