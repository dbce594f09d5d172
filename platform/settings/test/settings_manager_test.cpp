/*
 * Tests the settings store: the path stack with named, dotted and indexed pushes, key checks and
 * deletion relative to the current node, value conversion errors, copies that stand at the same
 * path and stay independent, and the trace and debug lines that reads and writes log. Each test
 * builds its own store, and only the log-line fixture changes the global logging configuration,
 * which it resets before and after.
 */
#include <ostrel/logging/logging_manager.h>
#include <ostrel/settings/settings_manager.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using boost::property_tree::ptree_bad_data;
using boost::property_tree::ptree_bad_path;
using ostrel::SettingsManager;

// A dotted push is one step: one pop returns from "Front.Lidar" and hands back the whole path
// left.
TEST(SettingsPathStack, PushCreatesMissingNodesAndPopReturns) {
  SettingsManager settings;
  settings.pathPush("Sensors");
  // Stored as text "2", read back as an int once the store is again at its root.
  settings.set("count", "2");
  settings.pathPush("Front.Lidar");
  EXPECT_EQ(settings.currentPath(), "Sensors.Front.Lidar");
  settings.set("model", "spinning");
  EXPECT_EQ(settings.pathPop(), "Sensors.Front.Lidar");
  EXPECT_EQ(settings.currentPath(), "Sensors");
  EXPECT_EQ(settings.get<std::string>("Front.Lidar.model"), "spinning");
  settings.pathPop();
  EXPECT_EQ(settings.pathDepth(), 0u);
  EXPECT_EQ(settings.get<int>("Sensors.count"), 2);
}

// A balanced push and pop returns to the root, so the second pop throws too; the store stays
// usable at its root afterwards.
TEST(SettingsPathStack, PopAtRootThrowsAndKeepsPosition) {
  SettingsManager settings;
  EXPECT_THROW(settings.pathPop(), std::out_of_range);
  settings.pathPush("A");
  settings.pathPop();
  EXPECT_THROW(settings.pathPop(), std::out_of_range);
  settings.set("key", "value");
  EXPECT_TRUE(settings.exists("key"));
  EXPECT_EQ(settings.currentPath(), "");
}

// Each index equals the current count, so every push appends; index 1 then selects the second
// child.
TEST(SettingsPathStack, IndexedPushSelectsOrAppendsRepeatedChildren) {
  SettingsManager settings;
  settings.pathPush("Transforms");
  for (int i = 0; i < 3; ++i) {
    settings.pathPush("Transform", i, nullptr);
    settings.set("id", i);
    settings.pathPop();
  }
  EXPECT_EQ(settings.getChildCount("Transform"), 3);
  settings.pathPush("Transform", 1, nullptr);
  EXPECT_EQ(settings.currentPath(), "Transforms.Transform[1]");
  EXPECT_EQ(settings.get<int>("id"), 1);
  settings.pathPop();
  EXPECT_EQ(settings.getChildCount("Other"), 0);
}

// With one "Item", -1 is negative, 2 is above the count (1 would append) and 100 is far above it;
// the unchanged count shows that a failed push appends nothing.
TEST(SettingsPathStack, IndexedPushOutOfRangeThrowsAndKeepsPosition) {
  SettingsManager settings;
  settings.pathPush("List");
  settings.pathPush("Item", 0, nullptr);
  settings.pathPop();
  for (int const index : {-1, 2, 100}) {
    EXPECT_THROW(settings.pathPush("Item", index, nullptr), std::out_of_range) << index;
    EXPECT_EQ(settings.currentPath(), "List");
    EXPECT_EQ(settings.getChildCount("Item"), 1);
  }
}

// With no "Item" yet, index 0 appends one, and the given tree's content is copied into it.
TEST(SettingsPathStack, IndexedPushCopiesAGivenTreeIntoTheChild) {
  SettingsManager settings;
  SettingsManager::Tree content;
  content.put("a", "1");
  settings.pathPush("Item", 0, &content);
  EXPECT_EQ(settings.get<int>("a"), 1);
}

// Deleting "A.B" removes its subtree, "C" included, and leaves "A.D"; a missing leaf, a missing
// parent and the empty key are all silent no-ops.
TEST(SettingsKeys, ExistsAndDeletePath) {
  SettingsManager settings;
  settings.set("A.B.C", 1);
  settings.set("A.D", 2);
  EXPECT_TRUE(settings.exists("A.B.C"));
  EXPECT_FALSE(settings.exists("A.B.X"));

  settings.deletePath("A.B");
  EXPECT_FALSE(settings.exists("A.B"));
  EXPECT_FALSE(settings.exists("A.B.C"));
  EXPECT_EQ(settings.get<int>("A.D"), 2);

  settings.deletePath("A.missing");
  settings.deletePath("missing.path");
  settings.deletePath("");
  EXPECT_EQ(settings.get<int>("A.D"), 2);
}

// A key level without a name would make an element without a name, which
// XML cannot hold; the property tree's put_child even asserts on a trailing
// '.'. Pushing or setting such a key is refused and changes nothing.
class EmptyLevelKey : public ::testing::TestWithParam<std::string> {};

// The store first stands inside "A", so this also checks that a refused push leaves the depth and
// path unchanged, and that both set overloads (number and text) refuse the key.
TEST_P(EmptyLevelKey, PushAndSetRefuseItAndChangeNothing) {
  SettingsManager settings;
  settings.set("A.b", 1);
  settings.pathPush("A");
  SettingsManager::Tree const before = settings.tree();

  EXPECT_THROW(settings.pathPush(GetParam()), ptree_bad_path);
  EXPECT_EQ(settings.pathDepth(), 1u);
  EXPECT_EQ(settings.currentPath(), "A");
  EXPECT_THROW(settings.set(GetParam(), 2), ptree_bad_path);
  EXPECT_THROW(settings.set(GetParam(), "text"), ptree_bad_path);
  EXPECT_EQ(settings.tree(), before);
}

INSTANTIATE_TEST_SUITE_P(Keys, EmptyLevelKey,
                         ::testing::Values("b.", "B.c.", ".", "..", ".b", "b..c"));

// Element names may hold '.', which keys read as a level separator. The file
// (found by fuzzing) has one element whose name ends in '.': pushing that name
// is refused instead of reaching the property tree's assertion.
TEST(SettingsKeys, ElementNameEndingInDotIsRefusedAsAKey) {
  SettingsManager settings;
  settings.addXML(OSTREL_TEST_DATA_DIR "/element-name-ending-in-dot.xml");
  ASSERT_EQ(settings.tree().size(), 1u);
  // The name is taken from the loaded tree, so the test relies only on its ending in '.'.
  std::string const name = settings.tree().front().first;
  ASSERT_EQ(name.back(), '.');
  SettingsManager::Tree const before = settings.tree();

  EXPECT_THROW(settings.pathPush(name), ptree_bad_path);
  EXPECT_EQ(settings.pathDepth(), 0u);
  EXPECT_EQ(settings.tree(), before);
}

// "key" exists at two levels; only the one below the current node is removed.
TEST(SettingsKeys, DeletePathIsRelativeToTheCurrentNode) {
  SettingsManager settings;
  settings.set("Outer.key", 1);
  settings.set("key", 2);
  settings.pathPush("Outer");
  settings.deletePath("key");
  settings.pathPop();
  EXPECT_FALSE(settings.exists("Outer.key"));
  EXPECT_EQ(settings.get<int>("key"), 2);
}

// A missing node gives ptree_bad_path whatever the type; text that does not convert gives
// ptree_bad_data.
TEST(SettingsValues, MissingKeyAndBadNumberThrowTheTreeErrors) {
  SettingsManager settings;
  settings.set("text", "1.5 metres");
  EXPECT_THROW(settings.get<std::string>("absent"), ptree_bad_path);
  EXPECT_THROW(settings.get<float>("absent"), ptree_bad_path);
  EXPECT_THROW(settings.get<float>("text"), ptree_bad_data);
}

TEST(SettingsValues, SetReplacesValueAndKeepsChildren) {
  SettingsManager settings;
  settings.set("Node.child", "kept");
  settings.set("Node", "first");
  settings.set("Node", "second");
  EXPECT_EQ(settings.get<std::string>("Node"), "second");
  EXPECT_EQ(settings.get<std::string>("Node.child"), "kept");
}

// The first "B" comes from set, the second from the indexed push; "A.B" then names the first one,
// so after one pop the copy must reach "first B", which shows that dotted levels are rebound to
// the first of repeated children.
TEST(SettingsCopy, CopyFollowsDottedAndRepeatedPushes) {
  SettingsManager original;
  original.set("A.B.value", "first B");
  original.pathPush("A");
  original.pathPush("B", 1, nullptr);
  original.set("value", "second B");
  original.pathPop();
  original.pathPop();
  original.pathPush("A.B");
  original.pathPush("C.D");
  original.set("leaf", 1);

  SettingsManager copy(original);
  EXPECT_EQ(copy.currentPath(), "A.B.C.D");
  EXPECT_EQ(copy.get<int>("leaf"), 1);
  copy.set("leaf", 2);
  EXPECT_EQ(original.get<int>("leaf"), 1);
  copy.pathPop();
  EXPECT_EQ(copy.get<std::string>("value"), "first B");
}

// The original stands at the second of two "Transform" children, so the copy must follow the
// index, not the name.
TEST(SettingsCopy, CopyStandsAtTheSamePathAndNeverChangesTheOriginal) {
  SettingsManager original;
  original.set("Transforms.Transform.name", "first");
  original.pathPush("Transforms");
  original.pathPush("Transform", 1, nullptr);
  original.set("name", "second");

  SettingsManager copy(original);
  EXPECT_EQ(copy.currentPath(), original.currentPath());
  EXPECT_EQ(copy.get<std::string>("name"), "second");

  copy.set("name", "changed");
  copy.pathPush("Deeper");
  copy.set("value", 1);
  copy.pathPop();
  copy.pathPop();
  copy.pathPush("Transform", 0, nullptr);
  copy.set("name", "changed too");

  EXPECT_EQ(original.currentPath(), "Transforms.Transform[1]");
  EXPECT_EQ(original.get<std::string>("name"), "second");
  EXPECT_FALSE(original.exists("Deeper"));
  original.pathPop();
  original.pathPop();
  EXPECT_EQ(original.get<std::string>("Transforms.Transform.name"), "first");

  // Assignment, like copying, gives the target its own tree at the same path.
  SettingsManager assigned;
  assigned = copy;
  assigned.set("name", "assigned");
  EXPECT_EQ(copy.get<std::string>("name"), "changed too");
  EXPECT_EQ(assigned.currentPath(), copy.currentPath());
}

/// Captures the store's trace and debug lines.
class SettingsLogLines : public ::testing::Test {
 protected:
  // Resets the global configuration, keeps the console quiet, enables trace for "SettingsManager",
  // and records only that logger's lines.
  void SetUp() override {
    auto& manager = ostrel::LoggingManager::getInstance();
    manager.resetConfiguration();
    std::istringstream properties("logToConsole=false\nlogger.SettingsManager=trace");
    manager.loadProperties(properties);
    manager.addSink([this](ostrel::LogRecord const& record) {
      if (record.loggerName == "SettingsManager") lines_.push_back(record);
    });
  }
  // Resetting again keeps this test's sink and levels from reaching later tests.
  void TearDown() override { ostrel::LoggingManager::getInstance().resetConfiguration(); }

  std::vector<ostrel::LogRecord> lines_;
};

TEST_F(SettingsLogLines, ReadsTraceAndWritesDebugInTheirWords) {
  SettingsManager settings;
  settings.pathPush("Sensor");
  settings.set("name", "front");
  settings.set("range", 1.5f);
  // Clears the debug lines logged by the two writes, so only the reads are counted.
  lines_.clear();
  EXPECT_EQ(settings.get<std::string>("name"), "front");
  EXPECT_FLOAT_EQ(settings.get<float>("range"), 1.5f);
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0].level, ostrel::OSTREL_LOG_TRACE);
  EXPECT_EQ(lines_[0].message, "got Sensor.name, value: front");
  // The float 1.5 is printed as "1.5", with no trailing zeros.
  EXPECT_EQ(lines_[1].message, "got Sensor.range, value: 1.5");

  lines_.clear();
  settings.set("name", "rear");
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].level, ostrel::OSTREL_LOG_DEBUG);
  EXPECT_EQ(lines_[0].message, "set Sensor.name to: rear");
}

// get throws before its trace line is written, so a failed lookup or conversion logs nothing.
TEST_F(SettingsLogLines, FailedReadLogsNothing) {
  SettingsManager settings;
  settings.set("text", "abc");
  lines_.clear();
  EXPECT_THROW(settings.get<std::string>("absent"), ptree_bad_path);
  EXPECT_THROW(settings.get<double>("text"), ptree_bad_data);
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
