// Publisher and subscriber in two processes, over the loopback interface.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <ostrel/dds/cloud_publisher.h>
#include <ostrel/dds/cloud_subscriber.h>

#include "child_process.h"
#include "dds_test_support.h"

namespace ostrel::dds {
namespace {

using namespace std::chrono_literals;
using modules::XYZIRCloudPtr;

class TwoProcesses : public ::testing::Test {
 protected:
  // `domain_` is declared before `participant_`, so it is set first. The environment variable
  // passes the same domain to the peer processes, which also inherit the loopback configuration
  // that `isolatedDomain` put in the environment.
  TwoProcesses() : domain_(test::isolatedDomain()), participant_(domain_) {
    ::setenv("OSTREL_TEST_DOMAIN", std::to_string(domain_).c_str(), 1);
  }

  std::uint32_t domain_;
  Participant participant_;
};

TEST_F(TwoProcesses, CloudsFromAnotherProcessArriveWhole) {
  CloudTopicOptions options;
  options.reliable = true;
  // Reliable with depth 16, more than the six clouds the two peer runs send.
  options.depth = 16;
  CloudSubscriber subscriber(participant_, "/points", options);
  std::mutex mutex;
  std::vector<XYZIRCloudPtr> clouds;
  subscriber.connect([&](XYZIRCloudPtr cloud) {
    std::lock_guard<std::mutex> lock(mutex);
    clouds.push_back(std::move(cloud));
  });
  // The same run of the publishing process twice: a restarted publisher is
  // heard as well.
  for (int run = 0; run < 2; ++run) {
    // Each run publishes three 16 × 360 clouds with stamps 0, 1 and 2, 20 ms apart. An exit code
    // of 0 means the peer found this subscriber and every publish succeeded; 2 and 3 mark those
    // failures.
    test::ChildProcess publisher({OSTREL_DDS_TEST_PEER, "publish", "/points", "3", "20"});
    EXPECT_EQ(publisher.wait(), 0) << "run " << run;
  }
  ASSERT_TRUE(test::eventually([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return clouds.size() == 6;
  }));
  // Points depend only on the shape, so a single expected cloud serves every stamp. Cloud k should
  // have stamp k % 3, since each run starts again at 0.
  auto const expected = test::numberedCloud(16, 360, 0);
  for (std::size_t index = 0; index < clouds.size(); ++index) {
    auto const& cloud = *clouds[index];
    EXPECT_EQ(cloud.header.stamp, index % 3);
    EXPECT_EQ(cloud.header.frame_id, "north");
    ASSERT_EQ(cloud.points.size(), expected->points.size());
    EXPECT_EQ(cloud.height, 16u);
    for (std::size_t point = 0; point < cloud.points.size(); ++point) {
      auto const& a = cloud.points[point];
      auto const& b = expected->points[point];
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.intensity == b.intensity &&
                  a.ring == b.ring)
          << "cloud " << index << " point " << point;
    }
  }
}

/// Reads the stamps a subscribing process reports until it has `count`.
std::vector<std::uint64_t> stampsFrom(test::ChildProcess& subscriber, std::size_t count) {
  // Returns fewer than `count` stamps if no line arrives within 10 s. Lines not starting with
  // "cloud ", such as "ready", are skipped. `stoull` stops at the space before the point count.
  std::vector<std::uint64_t> stamps;
  while (stamps.size() < count) {
    auto const line = subscriber.readLine(10s);
    if (!line) break;
    if (line->rfind("cloud ", 0) == 0) stamps.push_back(std::stoull(line->substr(6)));
  }
  return stamps;
}

TEST_F(TwoProcesses, KilledSubscriberNeverBlocksThePublisherAndARestartedOneHearsWhatFollows) {
  // A default, best-effort publisher: a dead subscriber must not hold it back.
  CloudPublisher publisher(participant_, "/points");
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> next{0};
  std::atomic<int> refused{0};
  // Publishes best effort every 10 ms, for at most 60 s.
  std::thread producer([&] {
    // The cap of 6000 publishes, 10 ms apart, bounds the run to about 60 s.
    while (!stop && next < 6000) {
      if (!publisher.publish(test::numberedCloud(4, 64, next))) ++refused;
      ++next;
      std::this_thread::sleep_for(10ms);
    }
  });

  std::uint64_t lastBeforeKill = 0;
  {
    test::ChildProcess subscriber({OSTREL_DDS_TEST_PEER, "subscribe", "/points", "30"});
    auto const stamps = stampsFrom(subscriber, 5);
    ASSERT_EQ(stamps.size(), 5u);
    lastBeforeKill = stamps.back();
    subscriber.kill();
  }
  // With the subscriber gone, the publisher goes on at its pace.
  std::uint64_t const atKill = next;
  std::this_thread::sleep_for(300ms);
  // More than 10 publishes in 300 ms shows the publisher kept its pace after the kill.
  EXPECT_GT(next.load(), atKill + 10);

  test::ChildProcess restarted({OSTREL_DDS_TEST_PEER, "subscribe", "/points", "30"});
  auto const stamps = stampsFrom(restarted, 5);
  stop = true;
  producer.join();
  ASSERT_EQ(stamps.size(), 5u);
  // The restarted subscriber hears only clouds published after the one last seen before the kill.
  EXPECT_GT(stamps.front(), lastBeforeKill);
  EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
  EXPECT_EQ(refused.load(), 0);
}

}  // namespace
}  // namespace ostrel::dds
