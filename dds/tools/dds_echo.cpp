// ostrel-dds-echo: prints one line per PointCloud2 received on a ROS topic
// (stamp, frame, height x width, fields, arrival rate), for checking what a
// publisher sends.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include <boost/program_options.hpp>

#include <ostrel/dds/cloud_topic_options.h>
#include <ostrel/dds/participant.h>
#include <ostrel/dds/topic_names.h>

#include "entity.h"
#include "point_cloud2_codec.h"
#include "qos.h"
#include "reader_loop.h"
#include "stamp.h"

namespace {

namespace po = boost::program_options;
using Clock = std::chrono::steady_clock;

// Written by the signal handler and polled by main's wait loop; a volatile sig_atomic_t is the
// type a handler may portably write.
volatile std::sig_atomic_t interrupted = 0;

// C linkage so std::signal can take it; it only sets the flag, and main notices it within one 20
// ms sleep.
extern "C" void onSignal(int) { interrupted = 1; }

// The table is indexed by the datatype code itself, so its order must match the datatype
// constants, with slot 0 and any code above FLOAT64 printing "?".
char const* typeName(std::uint8_t type) {
  static char const* const names[] = {"?",     "INT8",   "UINT8",   "INT16",  "UINT16",
                                      "INT32", "UINT32", "FLOAT32", "FLOAT64"};
  return type <= ostrel::dds::FLOAT64 ? names[type] : "?";
}

/// The line printed for one cloud.
std::string describe(ostrel::dds::PointCloud2Message const& message, double rate) {
  std::ostringstream line;
  // Nanoseconds are padded to nine digits so 12 s and 500 ns reads 12.000000500, not 12.500; the
  // fill is reset at once so no later field is zero-padded.
  line << "stamp " << message.header.stamp.sec << "." << std::setw(9) << std::setfill('0')
       << message.header.stamp.nanosec << std::setfill(' ') << "  frame "
       << (message.header.frame_id ? message.header.frame_id : "") << "  " << message.height
       << " x " << message.width << "  fields";
  // Fields come from a DDS sequence of _length entries in _buffer; the first is preceded by a
  // space, the rest by commas, giving e.g. " x:FLOAT32,y:FLOAT32".
  for (std::uint32_t index = 0; index < message.fields._length; ++index) {
    auto const& field = message.fields._buffer[index];
    line << (index ? "," : " ") << (field.name ? field.name : "") << ":"
         << typeName(field.datatype);
  }
  line << "  rate ";
  // A rate of 0 means fewer than two arrivals or no elapsed time, printed as "-".
  if (rate > 0.0) {
    line << std::fixed << std::setprecision(2) << rate << " Hz";
  } else {
    line << "-";
  }
  return line.str();
}

/// Arrival rate over the last few clouds.
class RateMeter {
 public:
  // Records one arrival and returns the mean rate over the stored times: ten times spanning 0.9 s
  // give 9 intervals / 0.9 s = 10 Hz. The first cloud, or stored times that are all equal, give 0.
  double arrived(Clock::time_point now) {
    times_.push_back(now);
    // At most WINDOW times are kept, so the rate follows the last nine intervals.
    if (times_.size() > WINDOW) times_.pop_front();
    if (times_.size() < 2) return 0.0;
    double const seconds = std::chrono::duration<double>(times_.back() - times_.front()).count();
    return seconds > 0.0 ? static_cast<double>(times_.size() - 1) / seconds : 0.0;
  }

 private:
  static constexpr std::size_t WINDOW = 10;
  std::deque<Clock::time_point> times_;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    po::options_description options("ostrel-dds-echo TOPIC [options]");
    options.add_options()                                                          //
        ("help", "Print this help")                                                //
        ("domain", po::value<std::uint32_t>()->default_value(0), "DDS domain id")  //
        ("interface", po::value<std::string>()->default_value(""),
         "Network interface to use (default: Cyclone's configuration)")           //
        ("reliable", "Subscribe reliably (default best effort, as sensor data)")  //
        ("count", po::value<std::uint64_t>()->default_value(0),
         "Stop after this many clouds (0: no limit)")  //
        ("duration", po::value<double>()->default_value(0.0),
         "Stop after this many seconds (0: no limit)");
    // The topic is left out of the printed help but still accepted, through the positional mapping
    // below.
    po::options_description hidden;
    hidden.add_options()("topic", po::value<std::string>());
    po::options_description all;
    all.add(options).add(hidden);
    po::positional_options_description positional;
    // Only the first positional argument becomes the topic; further positional arguments make the
    // parser throw, which ends in the catch below.
    positional.add("topic", 1);
    po::variables_map variables;
    po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(),
              variables);
    po::notify(variables);
    // Without a topic the usage is printed and the exit status is 1; --help alone exits 0.
    if (variables.count("help") || !variables.count("topic")) {
      std::cout << options << "\n";
      return variables.count("help") ? 0 : 1;
    }

    // Handlers are installed before the participant and reader exist, so Ctrl-C during the wait
    // ends it through the flag and still reaches loop.stop() and the final count.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    ostrel::dds::Participant participant(variables["domain"].as<std::uint32_t>(),
                                         variables["interface"].as<std::string>());
    ostrel::dds::CloudTopicOptions topicOptions;
    topicOptions.reliable = variables.count("reliable") > 0;
    // topicName feeds only the "listening on" message; makeReader receives the topic as typed.
    std::string const topicName = ostrel::dds::ddsTopicName(variables["topic"].as<std::string>());
    ostrel::dds::Endpoint const reader = ostrel::dds::makeReader(
        participant.handle(), sensor_msgs_msg_dds__PointCloud2__desc,
        variables["topic"].as<std::string>(), ostrel::dds::cloudQos(topicOptions).get());

    std::uint64_t const limit = variables["count"].as<std::uint64_t>();
    double const duration = variables["duration"].as<double>();
    // Atomic because the reader callback increments it while main's loop reads it.
    std::atomic<std::uint64_t> received{0};
    RateMeter rate;
    ostrel::dds::ReaderLoop loop(
        participant.handle(), {reader.endpoint.get()}, [&](dds_entity_t source) {
          void* sample = nullptr;
          dds_sample_info_t info;
          // Takes one sample at a time until the reader has none left; samples beyond --count or
          // without valid data are still taken and their loans returned, so nothing piles up in
          // the reader.
          while (dds_take(source, &sample, &info, 1, 1) == 1) {
            if (info.valid_data && (limit == 0 || received < limit)) {
              auto const& message = *static_cast<ostrel::dds::PointCloud2Message const*>(sample);
              std::cout << describe(message, rate.arrived(Clock::now())) << std::endl;
              ++received;
            }
            dds_return_loan(source, &sample, 1);
          }
        });
    std::cout << "listening on " << topicName << " (domain " << participant.domain() << ")"
              << std::endl;
    auto const start = Clock::now();
    // Ends on a signal, on reaching --count, or after --duration seconds; each check runs only
    // every 20 ms, so the stop can come up to that much late.
    while (!interrupted && (limit == 0 || received < limit) &&
           (duration <= 0.0 ||
            std::chrono::duration<double>(Clock::now() - start).count() < duration)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    loop.stop();
    std::cout << received << " clouds received" << std::endl;
    return 0;
  } catch (std::exception const& error) {
    std::cerr << "Error: " << error.what() << std::endl;
    return 1;
  }
}
