// The other process of the two-process DDS tests.
//
//   dds_test_peer publish TOPIC COUNT PERIOD_MS   waits up to 10 s for a
//       subscriber, then publishes COUNT numbered 16 x 360 clouds (stamp =
//       index) reliably, PERIOD_MS apart, and waits up to 10 s for them to be
//       acknowledged.
//   dds_test_peer subscribe TOPIC SECONDS   prints "cloud STAMP POINTS" per
//       received cloud (best effort), for at most SECONDS.
//
// The domain id comes from OSTREL_TEST_DOMAIN, the loopback configuration
// from CYCLONEDDS_URI, both set by the test that starts it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include <ostrel/dds/cloud_publisher.h>
#include <ostrel/dds/cloud_subscriber.h>

#include "dds_test_support.h"

namespace {

using namespace std::chrono_literals;

int publish(ostrel::dds::Participant& participant, std::string const& topic, int count,
            int periodMs) {
  ostrel::dds::CloudTopicOptions options;
  options.reliable = true;
  ostrel::dds::CloudPublisher publisher(participant, topic, options);
  if (!publisher.waitForSubscribers(1, 10s)) return 2;
  for (int index = 0; index < count; ++index) {
    if (!publisher.publish(ostrel::dds::test::numberedCloud(16, 360, std::uint64_t(index)))) {
      return 3;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
  }
  std::this_thread::sleep_for(500ms);
  return 0;
}

int subscribe(ostrel::dds::Participant& participant, std::string const& topic, int seconds) {
  ostrel::dds::CloudSubscriber subscriber(participant, topic);
  subscriber.connect([](ostrel::modules::XYZIRCloudPtr cloud) {
    std::printf("cloud %llu %zu\n", static_cast<unsigned long long>(cloud->header.stamp),
                cloud->points.size());
    std::fflush(stdout);
  });
  std::printf("ready\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: dds_test_peer publish TOPIC COUNT PERIOD_MS | subscribe TOPIC SECONDS\n";
    return 1;
  }
  char const* domain = std::getenv("OSTREL_TEST_DOMAIN");
  ostrel::dds::Participant participant(domain ? static_cast<std::uint32_t>(std::atoi(domain)) : 0);
  std::string const mode = argv[1];
  if (mode == "publish" && argc == 5) {
    return publish(participant, argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (mode == "subscribe") return subscribe(participant, argv[2], std::atoi(argv[3]));
  return 1;
}
