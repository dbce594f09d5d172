// Clouds over DDS between two processes on the loopback interface, beside
// Cyclone's own ddsperf moving the same payload in the same run; and the
// PointCloud2 decoder beside a plain copy of the cloud's bytes.
//
//   dds_bench                      runs the benchmarks (each DDS case starts
//                                  its subscriber as a second process)
//   dds_bench --subscriber MODE DOMAIN SECONDS
//                                  the subscribing process; MODE throughput
//                                  or latency
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <ostrel/dds/cloud_publisher.h>
#include <ostrel/dds/cloud_subscriber.h>

#include "child_process.h"
#include "point_cloud2_codec.h"
#include "ratio_reporter.h"

namespace {

using namespace std::chrono_literals;
using ostrel::modules::PCL_PointXYZIR;
using ostrel::modules::XYZIRCloudPtr;

constexpr std::uint32_t ROWS = 128;
constexpr std::uint32_t COLUMNS = 2048;
constexpr std::size_t CLOUD_BYTES = std::size_t{ROWS} * COLUMNS * sizeof(PCL_PointXYZIR);
constexpr char const* TOPIC = "/bench_points";
/// Seconds each throughput case moves data.
constexpr int THROUGHPUT_SECONDS = 5;
/// Clouds of the 10 Hz latency case.
constexpr int LATENCY_CLOUDS = 50;

char* programPath = nullptr;

double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::uint64_t wallMicroseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

XYZIRCloudPtr benchCloud() {
  auto cloud = boost::make_shared<pcl::PointCloud<PCL_PointXYZIR>>();
  cloud->width = COLUMNS;
  cloud->height = ROWS;
  cloud->header.frame_id = "north";
  cloud->points.resize(std::size_t{ROWS} * COLUMNS);
  for (std::size_t index = 0; index < cloud->points.size(); ++index) {
    cloud->points[index] = PCL_PointXYZIR(static_cast<float>(index), 1.0f, 2.0f, 3.0f,
                                          static_cast<std::uint16_t>(index / COLUMNS));
  }
  return cloud;
}

ostrel::dds::CloudTopicOptions reliableOptions() {
  ostrel::dds::CloudTopicOptions options;
  options.reliable = true;
  options.depth = 16;
  return options;
}

/// A domain of this run's own, so concurrent runs do not meet.
std::uint32_t benchDomain() { return 1 + static_cast<std::uint32_t>(::getpid()) % 200; }

// ---- the subscribing process ----

int runSubscriber(std::string const& mode, std::uint32_t domain, int seconds) {
  ostrel::dds::Participant participant(domain);
  ostrel::dds::CloudSubscriber subscriber(participant, TOPIC, reliableOptions());
  std::mutex mutex;
  std::vector<double> latencies;
  std::uint64_t count = 0;
  std::chrono::steady_clock::time_point first, last;
  bool const latency = mode == "latency";
  subscriber.connect([&](XYZIRCloudPtr cloud) {
    std::uint64_t const now = wallMicroseconds();
    std::lock_guard<std::mutex> lock(mutex);
    if (latency) latencies.push_back(static_cast<double>(now - cloud->header.stamp) * 1e-3);
    last = std::chrono::steady_clock::now();
    if (count++ == 0) first = last;
  });
  double const cpuStart = cpuSeconds();
  std::printf("ready\n");
  std::fflush(stdout);
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  subscriber.stop();
  double const cpu = cpuSeconds() - cpuStart;
  std::lock_guard<std::mutex> lock(mutex);
  for (double value : latencies) std::printf("latency %.6f\n", value);
  std::printf("clouds %llu span %.6f cpu %.6f\n", static_cast<unsigned long long>(count),
              std::chrono::duration<double>(last - first).count(), cpu);
  std::fflush(stdout);
  return 0;
}

/// What the subscribing process reported.
struct SubscriberReport {
  std::uint64_t clouds = 0;
  double span = 0.0;
  double cpu = 0.0;
  std::vector<double> latencies;
};

SubscriberReport readReport(ostrel::dds::test::ChildProcess& child) {
  SubscriberReport report;
  while (auto const line = child.readLine(60s)) {
    if (line->rfind("latency ", 0) == 0) {
      report.latencies.push_back(std::stod(line->substr(8)));
    } else if (line->rfind("clouds ", 0) == 0) {
      unsigned long long clouds = 0;
      std::sscanf(line->c_str(), "clouds %llu span %lf cpu %lf", &clouds, &report.span,
                  &report.cpu);
      report.clouds = clouds;
      break;
    }
  }
  return report;
}

ostrel::dds::test::ChildProcess startSubscriber(char const* mode, std::uint32_t domain,
                                                int seconds) {
  return ostrel::dds::test::ChildProcess(
      {programPath, "--subscriber", mode, std::to_string(domain), std::to_string(seconds)});
}

// ---- the benchmarks ----

/// 128 x 2048 clouds published reliably as fast as the subscribing process
/// takes them; one iteration is the whole run, timed per cloud received.
void BM_KitCloudThroughput(benchmark::State& state) {
  std::uint32_t const domain = benchDomain();
  auto const cloud = benchCloud();
  for (auto _ : state) {
    auto child = startSubscriber("throughput", domain, THROUGHPUT_SECONDS + 3);
    child.readLine(30s);  // "ready"
    ostrel::dds::Participant participant(domain);
    ostrel::dds::CloudPublisher publisher(participant, TOPIC, reliableOptions());
    if (!publisher.waitForSubscribers(1, 10s)) {
      state.SkipWithError("no subscriber matched");
      break;
    }
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(THROUGHPUT_SECONDS);
    while (std::chrono::steady_clock::now() < end) publisher.publish(*cloud);
    SubscriberReport const report = readReport(child);
    child.wait();
    if (report.clouds < 2) {
      state.SkipWithError("fewer than two clouds arrived");
      break;
    }
    double const perSecond = static_cast<double>(report.clouds - 1) / report.span;
    state.SetIterationTime(1.0 / perSecond);
    state.counters["clouds_per_s"] = perSecond;
    state.counters["MB_per_s"] = perSecond * CLOUD_BYTES / 1e6;
  }
}

/// Cyclone's ddsperf moving samples of the cloud's size between two
/// processes, reliably and as fast as possible; timed per sample received.
void BM_DdsperfThroughput(benchmark::State& state) {
  std::uint32_t const domain = benchDomain();
  std::string const seconds = std::to_string(THROUGHPUT_SECONDS);
  for (auto _ : state) {
    ostrel::dds::test::ChildProcess subscriber({OSTREL_DDSPERF, "-D",
                                                std::to_string(THROUGHPUT_SECONDS + 2), "-i",
                                                std::to_string(domain), "sub"});
    ostrel::dds::test::ChildProcess publisher({OSTREL_DDSPERF, "-D", seconds, "-i",
                                               std::to_string(domain), "pub", "size",
                                               std::to_string(CLOUD_BYTES)});
    // Lines "[pid] TIME  size S total N lost L ...": the rate over the run.
    double firstTime = 0.0, lastTime = 0.0;
    unsigned long long firstTotal = 0, lastTotal = 0;
    bool seen = false;
    while (auto const line = subscriber.readLine(30s)) {
      int pid = 0;
      double time = 0.0;
      unsigned long long size = 0, total = 0;
      if (std::sscanf(line->c_str(), "[%d] %lf size %llu total %llu", &pid, &time, &size, &total) !=
          4) {
        continue;
      }
      if (!seen) {
        firstTime = time;
        firstTotal = total;
        seen = true;
      }
      lastTime = time;
      lastTotal = total;
    }
    publisher.wait();
    subscriber.wait();
    if (!seen || lastTotal <= firstTotal || lastTime <= firstTime) {
      state.SkipWithError("ddsperf reported no throughput");
      break;
    }
    double const perSecond = static_cast<double>(lastTotal - firstTotal) / (lastTime - firstTime);
    state.SetIterationTime(1.0 / perSecond);
    state.counters["clouds_per_s"] = perSecond;
    state.counters["MB_per_s"] = perSecond * CLOUD_BYTES / 1e6;
  }
}

/// 128 x 2048 clouds at 10 Hz: latency from the publish call to the
/// receiver's entry in the other process, and CPU time per cloud on each
/// side. Timed by the median latency.
void BM_KitCloudLatency10Hz(benchmark::State& state) {
  std::uint32_t const domain = benchDomain();
  auto const cloud = benchCloud();
  for (auto _ : state) {
    auto child = startSubscriber("latency", domain, LATENCY_CLOUDS / 10 + 3);
    child.readLine(30s);
    ostrel::dds::Participant participant(domain);
    ostrel::dds::CloudPublisher publisher(participant, TOPIC, reliableOptions());
    if (!publisher.waitForSubscribers(1, 10s)) {
      state.SkipWithError("no subscriber matched");
      break;
    }
    double const cpuStart = cpuSeconds();
    auto const start = std::chrono::steady_clock::now();
    for (int index = 0; index < LATENCY_CLOUDS; ++index) {
      std::this_thread::sleep_until(start + index * 100ms);
      cloud->header.stamp = wallMicroseconds();
      publisher.publish(*cloud);
    }
    std::this_thread::sleep_for(200ms);
    double const publisherCpu = cpuSeconds() - cpuStart;
    SubscriberReport report = readReport(child);
    child.wait();
    if (report.latencies.empty()) {
      state.SkipWithError("no cloud arrived");
      break;
    }
    std::sort(report.latencies.begin(), report.latencies.end());
    auto const at = [&](double fraction) {
      return report.latencies[static_cast<std::size_t>(
          fraction * static_cast<double>(report.latencies.size() - 1) + 0.5)];
    };
    state.SetIterationTime(at(0.5) * 1e-3);
    state.counters["received"] = static_cast<double>(report.latencies.size());
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["pub_cpu_ms_per_cloud"] = publisherCpu * 1e3 / LATENCY_CLOUDS;
    state.counters["sub_cpu_ms_per_cloud"] =
        report.cpu * 1e3 / static_cast<double>(report.latencies.size());
  }
}

/// Decoding a received cloud of the kit's own layout.
void BM_DecodeKitLayout(benchmark::State& state) {
  auto const cloud = benchCloud();
  ostrel::dds::BorrowedPointCloud2 const wire(*cloud);
  for (auto _ : state) {
    auto decoded = ostrel::dds::decodePointCloud2(wire.message());
    benchmark::DoNotOptimize(decoded.cloud->points.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CLOUD_BYTES));
}

/// The anchor: copying the same bytes into a fresh buffer of points.
void BM_CopyCloudBytes(benchmark::State& state) {
  auto const cloud = benchCloud();
  for (auto _ : state) {
    std::vector<PCL_PointXYZIR, Eigen::aligned_allocator<PCL_PointXYZIR>> copy(
        cloud->points.size());
    std::memcpy(static_cast<void*>(copy.data()), cloud->points.data(), CLOUD_BYTES);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CLOUD_BYTES));
}

}  // namespace

BENCHMARK(BM_DecodeKitLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyCloudBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitCloudThroughput)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DdsperfThroughput)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitCloudLatency10Hz)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  programPath = argv[0];
  // Traffic stays on the loopback interface unless the caller configured
  // Cyclone otherwise; the subscribing process inherits the setting.
  ::setenv("CYCLONEDDS_URI", "file://" OSTREL_DDS_LOOPBACK_CONFIG, 0);
  if (argc == 5 && std::strcmp(argv[1], "--subscriber") == 0) {
    return runSubscriber(argv[2], static_cast<std::uint32_t>(std::atoi(argv[3])),
                         std::atoi(argv[4]));
  }
  // The throughput cases are timed per cloud: the kit's throughput as a
  // multiple of ddsperf's is the inverse of their time ratio.
  return ostrel::bench::runWithRatios(argc, argv,
                                      {{"BM_KitCloudThroughput", "BM_DdsperfThroughput"},
                                       {"BM_DecodeKitLayout", "BM_CopyCloudBytes"}});
}
