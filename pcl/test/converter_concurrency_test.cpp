// Converters shared by several feeding threads while receivers come and go:
// every cloud reaches the steady receiver whole, and no cloud is lost.

#include <ostrel/pcl/otl_to_pcl_converter.h>
#include <ostrel/pcl/pcl_to_otl_converter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "cloud_builders.h"

namespace {

using namespace ostrel;

// Three feeders of 60 clouds each give 180 emits per output.
constexpr int FEEDERS = 3;
constexpr int CLOUDS_PER_FEEDER = 60;
constexpr std::size_t HEIGHT = 4;
constexpr std::size_t WIDTH = 16;

// Sequences stay unique because CLOUDS_PER_FEEDER is below 1000: feeder 2, cloud 7 gives 2007.
// They also stay below 3000, so the 32-bit PCL seq loses nothing.
std::uint64_t sequenceOf(int feeder, int cloud) {
  return static_cast<std::uint64_t>(feeder) * 1000 + static_cast<std::uint64_t>(cloud);
}

// Collects the sequence numbers a receiver saw, from any thread.
class SequenceLog {
 public:
  // The count grows even for a repeat, so a count above the set's size reveals a cloud delivered
  // twice.
  void add(std::uint64_t sequence) {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.insert(sequence);
    ++count_;
  }
  std::set<std::uint64_t> seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  std::size_t count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::uint64_t> seen_;
  std::size_t count_ = 0;
};

std::set<std::uint64_t> everySequence() {
  std::set<std::uint64_t> all;
  for (int f = 0; f < FEEDERS; ++f) {
    for (int c = 0; c < CLOUDS_PER_FEEDER; ++c) all.insert(sequenceOf(f, c));
  }
  return all;
}

// Runs `feed(feeder, cloud)` from FEEDERS threads while one more thread keeps
// connecting and ending a receiver through `churn`, until the feeders finish.
template <class Feed, class Churn>
void feedWhileChurning(Feed feed, Churn churn) {
  std::atomic<bool> feeding{true};
  // The churner keeps connecting and ending a receiver while emits run on other threads.
  std::thread churner([&] {
    while (feeding.load()) churn();
  });
  std::vector<std::thread> feeders;
  for (int f = 0; f < FEEDERS; ++f) {
    feeders.emplace_back([&feed, f] {
      for (int c = 0; c < CLOUDS_PER_FEEDER; ++c) feed(f, c);
    });
  }
  for (std::thread& feeder : feeders) feeder.join();
  // This is set only after every feeder joined, so churning covers the whole feeding.
  feeding = false;
  churner.join();
}

template <class Ptr>
bool holdsTheBuiltPoints(Ptr const& cloud) {
  // Each intensity must equal the builder's value at that index, so a cloud mixed up with another
  // or cut short is counted as damaged.
  if (cloud->size() != HEIGHT * WIDTH) return false;
  for (std::size_t i = 0; i < cloud->size(); ++i) {
    if (cloud->points[i].intensity != test::intensityAt(i).value) return false;
  }
  return true;
}

TEST(ConverterConcurrency, CombinedConverterDeliversEveryCloudOnBothOutputs) {
  modules::XYZV5I_PCL_Converter converter;
  SequenceLog polar, cart;
  std::atomic<int> damaged{0};
  converter.connectPolar([&](modules::HVDIRCloudPtr cloud) {
    if (!holdsTheBuiltPoints(cloud)) ++damaged;
    polar.add(cloud->header.seq);
  });
  converter.connectCart([&](modules::XYZIRCloudPtr cloud) {
    if (!holdsTheBuiltPoints(cloud)) ++damaged;
    cart.add(cloud->header.seq);
  });

  feedWhileChurning(
      [&](int f, int c) {
        // Each call builds a fresh combined cloud, so the feeders share only the converter.
        converter.slot(test::combinedCloud(test::header(HEIGHT, WIDTH, "lidar", sequenceOf(f, c)),
                                           HEIGHT * WIDTH));
      },
      [&] {
        otl::Connection extra = converter.connectCart([](modules::XYZIRCloudPtr) {});
        extra.disconnect();
      });

  EXPECT_EQ(damaged.load(), 0);
  // A count of 180 together with all 180 sequences seen means each cloud reached the polar
  // receiver exactly once. For Cartesian only the set is checked.
  EXPECT_EQ(polar.count(), std::size_t{FEEDERS} * CLOUDS_PER_FEEDER);
  EXPECT_EQ(polar.seen(), everySequence());
  EXPECT_EQ(cart.seen(), everySequence());
}

TEST(ConverterConcurrency, PclToSensorConverterSharesOneInputAcrossThreads) {
  modules::PCL_to_XYZI_Converter converter;
  SequenceLog log;
  std::atomic<int> damaged{0};
  converter.connect([&](otl::XYZICloud cloud) {
    if (cloud.size() != HEIGHT * WIDTH) ++damaged;
    log.add(cloud.header().get<otl::Sequence>());
  });

  // One PCL cloud, read by every feeder at once.
  auto const input = boost::make_shared<pcl::PointCloud<modules::PCL_PointXYZIR>>();
  input->width = WIDTH;
  input->height = HEIGHT;
  for (std::size_t i = 0; i < HEIGHT * WIDTH; ++i) {
    modules::PCL_PointXYZIR point;
    point.x = static_cast<float>(i);
    point.intensity = test::intensityAt(i).value;
    input->points.push_back(point);
  }

  feedWhileChurning(
      [&](int f, int c) { converter.slot(otl::CloudStamp("lidar", sequenceOf(f, c), 0), input); },
      [&] {
        otl::Connection extra = converter.connect([](otl::XYZICloud) {});
        extra.disconnect();
      });

  EXPECT_EQ(damaged.load(), 0);
  // The count and the set together show each of the 180 conversions arrived once.
  EXPECT_EQ(log.count(), std::size_t{FEEDERS} * CLOUDS_PER_FEEDER);
  EXPECT_EQ(log.seen(), everySequence());
}

}  // namespace
