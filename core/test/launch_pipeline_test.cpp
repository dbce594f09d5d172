/*
 * Tests for the launch pipeline's signals and its stop and teardown handling, using a small
 * subclass that exposes one stage signal and fills the base's pre-stop and post-stop connection
 * lists. The tests check that start and settings are relayed to their slots each time they are
 * called. They check that stop cuts the pre-stop list before emitting the stop event and the
 * post-stop list after it. They also check that a throwing stop slot leaves the post-stop list
 * untouched, and that destruction runs stop and logs any exception as one warning.
 */
#include <ostrel/core/launch_pipeline.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture_sink.h"

namespace {

using ostrel::LogRecord;
using ostrel::SettingsManager;
using ostrel::modules::LaunchPipeline;
using ostrel::otl::Connection;
using ostrel::otl::Signal;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// A pipeline with one stage signal; tests put the stage connections into
/// the base's lists as a derived pipeline would.
class StagePipeline : public LaunchPipeline {
 public:
  StagePipeline() : LaunchPipeline("StagePipeline") {}

  Connection connectStage(std::function<void(int)> const& slot) { return stage.connect(slot); }
  // Connections pushed here are cut before the stop event is emitted, so they never see an
  // emission made from a stop slot.
  void cutBeforeStop(Connection const& connection) { preStopConnections.push_back(connection); }
  // Connections pushed here are cut only after the stop event, so a stop slot can still reach
  // them.
  void cutAfterStop(Connection const& connection) { postStopConnections.push_back(connection); }
  // Both lists are expected to be empty after a stop that completes, and to keep only the
  // post-stop entry after a stop that throws.
  std::size_t listedConnections() const {
    return preStopConnections.size() + postStopConnections.size();
  }

  Signal<int> stage;
};

class LaunchPipelineTest : public ostrel::testing::CapturedLogging {};

TEST_F(LaunchPipelineTest, RelaysStartAndSettings) {
  StagePipeline pipeline;
  std::vector<std::string> events;
  auto store = std::make_shared<SettingsManager>();
  pipeline.connectStart([&events] { events.push_back("start"); });
  pipeline.connectSettings([&](std::shared_ptr<SettingsManager> const& received) {
    events.push_back(received == store ? "settings" : "other store");
  });
  pipeline.settings(store);
  pipeline.start();
  pipeline.start();
  // Each start call emits again, and the settings slot checks pointer identity, so a different
  // store would show up as "other store".
  EXPECT_THAT(events, ElementsAre("settings", "start", "start"));
  EXPECT_EQ(pipeline.getLogger().name(), "StagePipeline");
}

TEST_F(LaunchPipelineTest, StopOnAFreshPipelineEmitsOnce) {
  StagePipeline pipeline;
  int stops = 0;
  Connection connection = pipeline.connectStop([&stops] { ++stops; });
  pipeline.stop();
  EXPECT_EQ(stops, 1);
  connection.disconnect();  // keep the destructor's stop out of the count
}

TEST_F(LaunchPipelineTest, StopCutsPreStopConnectionsBeforeAndPostStopAfterTheEvent) {
  StagePipeline pipeline;
  std::vector<std::string> received;
  pipeline.cutBeforeStop(
      pipeline.connectStage([&](int v) { received.push_back("pre" + std::to_string(v)); }));
  pipeline.cutAfterStop(
      pipeline.connectStage([&](int v) { received.push_back("post" + std::to_string(v)); }));
  // The stop slot emits stage value 1, so only a connection still alive during the event can
  // record it.
  pipeline.connectStop([&pipeline] { pipeline.stage.emit(1); });

  pipeline.stop();
  // Only "post1" arrives because the pre-stop connection was already cut when the stop slot
  // emitted.
  EXPECT_THAT(received, ElementsAre("post1"));
  EXPECT_EQ(pipeline.listedConnections(), 0u);

  received.clear();
  pipeline.stage.emit(2);  // both stage connections are cut now
  pipeline.stop();         // a second stop only emits the event again
  EXPECT_TRUE(received.empty());
}

TEST_F(LaunchPipelineTest, ThrowingStopSlotLeavesPostStopConnectionsInPlace) {
  StagePipeline pipeline;
  Connection const pre = pipeline.connectStage([](int) {});
  Connection const post = pipeline.connectStage([](int) {});
  pipeline.cutBeforeStop(pre);
  pipeline.cutAfterStop(post);
  Connection failing = pipeline.connectStop([] { throw std::runtime_error("stage jammed"); });
  // The exception escapes stop, which aborts it between the pre-stop cut and the post-stop cut.
  EXPECT_THROW(pipeline.stop(), std::runtime_error);
  EXPECT_FALSE(pre.connected());
  EXPECT_TRUE(post.connected());
  // One entry is left, the post-stop connection, because the throw came before that list was
  // cleared.
  EXPECT_EQ(pipeline.listedConnections(), 1u);
  // Without this, the destructor's stop would run the throwing slot again and log a warning.
  failing.disconnect();
}

TEST_F(LaunchPipelineTest, DestructionRunsTheStopSlotsAndCutsTheLists) {
  int stops = 0;
  // Declared outside the inner scope so its state can be read after the pipeline has been
  // destroyed.
  Connection stage;
  {
    StagePipeline pipeline;
    stage = pipeline.connectStage([](int) {});
    pipeline.cutAfterStop(stage);
    pipeline.connectStop([&stops] { ++stops; });
  }
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(stage.connected());
}

TEST_F(LaunchPipelineTest, StopSlotThrowingDuringDestructionBecomesOneWarning) {
  {
    StagePipeline pipeline;
    pipeline.connectStop([] { throw std::runtime_error("stage jammed"); });
  }
  // The destructor must not let the exception escape; the test expects exactly one record at
  // warning level, carrying the pipeline's logger name and the exception text.
  std::vector<LogRecord> const all = records();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].level, ostrel::OSTREL_LOG_WARN);
  EXPECT_EQ(all[0].loggerName, "StagePipeline");
  EXPECT_THAT(all[0].message, HasSubstr("stage jammed"));
}

}  // namespace
