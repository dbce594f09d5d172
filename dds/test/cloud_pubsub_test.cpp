// Publisher and subscriber in one process, over the loopback interface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <ostrel/dds/cloud_publisher.h>
#include <ostrel/dds/cloud_subscriber.h>

#include "dds_test_support.h"
#include "entity.h"
#include "point_cloud2_codec.h"
#include "qos.h"

namespace ostrel::dds {
namespace {

using namespace std::chrono_literals;
using modules::XYZIRCloudPtr;

/// Keeps every delivered cloud.
struct Collector {
  // Guards `clouds`. Deliveries append to it while the test thread polls `size()`.
  std::mutex mutex;
  std::vector<XYZIRCloudPtr> clouds;

  // Takes the pointer by value and moves it into the vector, so the collector keeps the cloud
  // alive after the subscriber lets go of it.
  void operator()(XYZIRCloudPtr cloud) {
    std::lock_guard<std::mutex> lock(mutex);
    clouds.push_back(std::move(cloud));
  }
  std::size_t size() {
    std::lock_guard<std::mutex> lock(mutex);
    return clouds.size();
  }
};

class CloudPubSub : public ::testing::Test {
 protected:
  // Depth 32 is larger than the 20 clouds the ordering test publishes back to back.
  CloudTopicOptions reliable() const {
    CloudTopicOptions options;
    options.reliable = true;
    options.depth = 32;
    return options;
  }

  /// A reliable subscriber collecting into `received_` and a publisher
  /// matched with it.
  void openStream() {
    // The subscriber is created and connected before the publisher exists. The wait below then
    // fails the fixture unless the publisher has matched it within 10 s, so no test publishes
    // before its reader is known.
    subscriber_ = std::make_unique<CloudSubscriber>(participant_, "/points", reliable());
    // `std::ref` makes the subscriber call the fixture's own Collector, which the tests then read.
    // The Collector holds a mutex, so it could not be copied in anyway.
    subscriber_->connect(std::ref(received_));
    publisher_ = std::make_unique<CloudPublisher>(participant_, "/points", reliable());
    // A failed assertion here only returns from `openStream`. That is why every caller wraps it in
    // `ASSERT_NO_FATAL_FAILURE`, which stops the test itself.
    ASSERT_TRUE(publisher_->waitForSubscribers(1, 10s));
  }

  // Members are built in declaration order and destroyed in reverse. The participant therefore
  // outlives the publisher and subscriber, and `received_` outlives the subscriber that writes
  // into it.
  Participant participant_{test::isolatedDomain()};
  Collector received_;
  std::unique_ptr<CloudSubscriber> subscriber_;
  std::unique_ptr<CloudPublisher> publisher_;
};

TEST_F(CloudPubSub, CloudArrivesWithEveryPointRingAndHeaderField) {
  ASSERT_NO_FATAL_FAILURE(openStream());

  auto const sent = test::numberedCloud(16, 360, 1'700'000'000'987'654, "north");
  ASSERT_TRUE(publisher_->publish(sent));
  ASSERT_TRUE(test::eventually([&] { return received_.size() == 1; }));

  auto const& cloud = *received_.clouds.front();
  EXPECT_EQ(cloud.header.stamp, sent->header.stamp);
  EXPECT_EQ(cloud.header.frame_id, "north");
  // The first cloud a publisher sends carries sequence number 0.
  EXPECT_EQ(cloud.header.seq, 0u);
  EXPECT_EQ(cloud.height, 16u);
  EXPECT_EQ(cloud.width, 360u);
  EXPECT_EQ(cloud.is_dense, sent->is_dense);
  ASSERT_EQ(cloud.points.size(), sent->points.size());
  for (std::size_t index = 0; index < cloud.points.size(); ++index) {
    auto const& a = cloud.points[index];
    auto const& b = sent->points[index];
    // Exact float comparison: the values must come back bit for bit, not just approximately.
    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.intensity == b.intensity &&
                a.ring == b.ring)
        << "point " << index;
  }
  // Nothing was refused on the way in.
  EXPECT_EQ(subscriber_->droppedCount(), 0u);
}

TEST_F(CloudPubSub, SensorCloudArrivesAsItsPclConversion) {
  ASSERT_NO_FATAL_FAILURE(openStream());

  // Two rows of three: element i at (i, 100 + i, −i) with intensity 2i + 1.
  otl::Slice<otl::CartPoint> points;
  otl::Slice<otl::IntensityValue> intensities;
  for (int i = 0; i < 6; ++i) {
    auto const f = static_cast<float>(i);
    points->push_back(otl::CartPoint{f, 100.0f + f, -f});
    intensities->push_back(otl::IntensityValue{2.0f * f + 1.0f});
  }
  // `Dim<2, false>{2, 3}` yields height 2 and width 3, as the checks below confirm. The stamp
  // 5'000'123'999 comes back as 5'000'123, so the trailing 999 is cut off rather than rounded.
  otl::XYZICloud const cloud(otl::CloudHeader(otl::Dim<2, false>{2, 3}, "east", 9, 5'000'123'999),
                             points, intensities);
  ASSERT_TRUE(publisher_->publish(cloud));
  ASSERT_TRUE(test::eventually([&] { return received_.size() == 1; }));

  auto const& out = *received_.clouds.front();
  EXPECT_EQ(out.header.frame_id, "east");
  EXPECT_EQ(out.header.stamp, 5'000'123u);  // whole microseconds
  ASSERT_EQ(out.height, 2u);
  ASSERT_EQ(out.width, 3u);
  for (std::size_t i = 0; i < 6; ++i) {
    auto const f = static_cast<float>(i);
    EXPECT_EQ(out.points[i].x, f);
    EXPECT_EQ(out.points[i].y, 100.0f + f);
    EXPECT_EQ(out.points[i].z, -f);
    EXPECT_EQ(out.points[i].intensity, 2.0f * f + 1.0f);
    // Rings count from the last row.
    EXPECT_EQ(out.points[i].ring, i < 3 ? 1 : 0);
  }
}

TEST_F(CloudPubSub, CloudsArriveInOrderAndSequenceNumbersCountThem) {
  ASSERT_NO_FATAL_FAILURE(openStream());
  // The stamp 1000 + index identifies each cloud. All 20 are published without waiting for any to
  // arrive.
  for (std::uint64_t index = 0; index < 20; ++index) {
    ASSERT_TRUE(publisher_->publish(test::numberedCloud(2, 8, 1000 + index)));
  }
  ASSERT_TRUE(test::eventually([&] { return received_.size() == 20; }));
  for (std::uint32_t index = 0; index < 20; ++index) {
    EXPECT_EQ(received_.clouds[index]->header.stamp, 1000u + index);
    // Sequence numbers count publishes of this publisher from zero, so cloud k carries seq k.
    EXPECT_EQ(received_.clouds[index]->header.seq, index);
  }
}

/// The messages the decoder must refuse, each a variation of a good 2 × 4
/// cloud of the kit's own layout.
struct MalformedCase {
  char const* what;
  // Each case changes a copy of the good message and of its field array, never the encoder's own
  // buffers.
  void (*spoil)(PointCloud2Message& message, std::vector<sensor_msgs_msg_dds__PointField_>& fields);
};

std::vector<MalformedCase> const MALFORMED = {
    {"data one byte short", [](auto& m, auto&) { --m.data._length; }},
    {"data one byte long", [](auto& m, auto&) { ++m.data._length; }},
    {"field past point_step", [](auto&, auto& f) { f[3].offset = 30; }},
    {"row_step below width x point_step", [](auto& m, auto&) { m.row_step -= 1; }},
    {"width x point_step wraps in 32 bits",
     [](auto& m, auto&) {
       // Row step and data length are set to 0, so they agree with whatever the overflowing 32-bit
       // product works out to. Only a check done in wider arithmetic catches this case.
       m.width = 1u << 27;
       m.height = 1;
       m.row_step = 0;
       m.data._length = 0;
     }},
    {"row_step x height wraps in 32 bits",
     [](auto& m, auto&) {
       m.width = 1;
       m.height = 2;
       // 2 × 2³¹ = 2³², which is 0 in 32 bits, matching the zero data length unless the product is
       // computed wider.
       m.row_step = 1u << 31;
       m.data._length = 0;
     }},
    {"x of an integer type", [](auto&, auto& f) { f[0].datatype = INT32; }},
    {"ring of an unknown type", [](auto&, auto& f) { f[4].datatype = 9; }},
    {"no z field", [](auto&, auto& f) { f[2].name = const_cast<char*>("zz"); }},
};

TEST_F(CloudPubSub, MalformedMessagesFromARawWriterAreDroppedAndCounted) {
  CloudSubscriber subscriber(participant_, "/points", reliable());
  Collector received;
  subscriber.connect(std::ref(received));

  // A writer of the same type that sends whatever it is given.
  auto const qos = cloudQos(reliable());
  // The raw topic is named "rt/points" so that it meets the subscriber created for "/points",
  // which the match check below confirms. A negative handle is a Cyclone DDS error code.
  Entity topic(dds_create_topic(participant_.handle(), &sensor_msgs_msg_dds__PointCloud2__desc,
                                "rt/points", nullptr, nullptr));
  ASSERT_GT(topic.get(), 0);
  Entity writer(dds_create_writer(participant_.handle(), topic.get(), qos.get(), nullptr));
  ASSERT_GT(writer.get(), 0);
  // Waits for the match so that no spoiled message is written before the reader is known.
  ASSERT_TRUE(test::eventually([&] { return subscriber.matchedPublishers() == 1; }));

  auto const good = test::numberedCloud(2, 4);
  for (auto const& malformed : MALFORMED) {
    // The borrowed message points into `good`. Fields and data are copied into local vectors, so
    // spoiling one case cannot alter the arrays later cases borrow. The data copy gets one extra
    // zero byte, so the "one byte long" case still covers memory it owns.
    BorrowedPointCloud2 const wire(*good);
    PointCloud2Message message = wire.message();
    std::vector<sensor_msgs_msg_dds__PointField_> fields(
        message.fields._buffer, message.fields._buffer + message.fields._length);
    message.fields._buffer = fields.data();
    // Room for the longer data of the "one byte long" case.
    std::vector<std::uint8_t> data(message.data._buffer,
                                   message.data._buffer + message.data._length);
    data.push_back(0);
    message.data._buffer = data.data();
    malformed.spoil(message, fields);
    // The writer accepts every message; refusal happens only in the subscriber's decoder.
    ASSERT_EQ(dds_write(writer.get(), &message), DDS_RETCODE_OK) << malformed.what;
  }
  // Written last. With a single writer delivering in order, its arrival means every malformed
  // message before it has already been judged.
  BorrowedPointCloud2 const wire(*good);
  ASSERT_EQ(dds_write(writer.get(), &wire.message()), DDS_RETCODE_OK);

  ASSERT_TRUE(test::eventually([&] { return received.size() == 1; }));
  EXPECT_EQ(subscriber.droppedCount(), MALFORMED.size());
  // 2 × 4 = 8 points.
  EXPECT_EQ(received.clouds.front()->points.size(), 8u);
}

TEST_F(CloudPubSub, StopEndsTheThreadWhileAReceiverRunsAndNothingIsDeliveredAfter) {
  // Five clouds and a 200 ms receiver ensure `stop` is called while one delivery is running and
  // others are still waiting.
  auto subscriber = std::make_unique<CloudSubscriber>(participant_, "/points", reliable());
  std::atomic<int> calls{0};
  std::atomic<bool> inReceiver{false};
  subscriber->connect([&](XYZIRCloudPtr) {
    ++calls;
    inReceiver = true;
    std::this_thread::sleep_for(200ms);
    inReceiver = false;
  });
  CloudPublisher publisher(participant_, "/points", reliable());
  ASSERT_TRUE(publisher.waitForSubscribers(1, 10s));
  for (int index = 0; index < 5; ++index) publisher.publish(test::numberedCloud(1, 4));
  ASSERT_TRUE(test::eventually([&] { return inReceiver.load(); }));

  auto const start = std::chrono::steady_clock::now();
  subscriber->stop();
  // `stop` has returned only after the running receiver finished, so `inReceiver` is already
  // false.
  EXPECT_FALSE(inReceiver.load());
  int const delivered = calls;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  std::this_thread::sleep_for(300ms);
  // The 300 ms wait is longer than one receiver call. If a queued cloud were delivered after
  // `stop`, the count would have grown.
  EXPECT_EQ(calls.load(), delivered);
  // `calls` and `inReceiver` were declared after the subscriber, so they would be destroyed first.
  // Resetting here ends the subscriber while its lambda's captures still exist.
  subscriber.reset();
}

TEST_F(CloudPubSub, ReceiverMayStopItsOwnSubscriber) {
  CloudSubscriber subscriber(participant_, "/points", reliable());
  std::atomic<int> calls{0};
  subscriber.connect([&](XYZIRCloudPtr) {
    ++calls;
    // `stop` is called from inside the delivery it would end. It must return, and the four clouds
    // still waiting must not be delivered.
    subscriber.stop();
  });
  CloudPublisher publisher(participant_, "/points", reliable());
  ASSERT_TRUE(publisher.waitForSubscribers(1, 10s));
  for (int index = 0; index < 5; ++index) publisher.publish(test::numberedCloud(1, 4));
  ASSERT_TRUE(test::eventually([&] { return calls.load() >= 1; }));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(CloudPubSub, ThrowingReceiverDoesNotEndTheStream) {
  CloudSubscriber subscriber(participant_, "/points", reliable());
  std::atomic<int> calls{0};
  subscriber.connect([&](XYZIRCloudPtr) {
    ++calls;
    // All three clouds must still reach the receiver even though each call throws.
    throw std::runtime_error("receiver failure");
  });
  CloudPublisher publisher(participant_, "/points", reliable());
  ASSERT_TRUE(publisher.waitForSubscribers(1, 10s));
  for (int index = 0; index < 3; ++index) publisher.publish(test::numberedCloud(1, 4));
  EXPECT_TRUE(test::eventually([&] { return calls.load() == 3; }));
}

TEST_F(CloudPubSub, RestartedPublisherIsHeardAgain) {
  // Default (not reliable) options. Each round's publisher is destroyed at the end of its loop
  // body, so round 1 must match and hear a brand-new publisher.
  CloudSubscriber subscriber(participant_, "/points");
  Collector received;
  subscriber.connect(std::ref(received));
  for (std::uint64_t round = 0; round < 2; ++round) {
    CloudPublisher publisher(participant_, "/points");
    ASSERT_TRUE(publisher.waitForSubscribers(1, 10s));
    publisher.publish(test::numberedCloud(2, 4, 500 + round));
    ASSERT_TRUE(test::eventually([&] { return received.size() == round + 1; }));
    EXPECT_EQ(received.clouds.back()->header.stamp, 500 + round);
  }
}

}  // namespace
}  // namespace ostrel::dds
