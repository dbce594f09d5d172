/*
 * Parses the example's command-line options and merges them with the "CloudPipeline" settings
 * section and the built-in defaults. Pipeline counts given on the command line are kept as
 * optionals and range-checked at parse time, then checked again in resolve() because values from
 * the settings file skip the first check. Distributed-mode options are validated and written
 * straight into DistributedSettings. requestedMode reads raw argv before any parsing, since the
 * pipeline type must be chosen before the options are registered.
 */
#include "pipeline_options.h"

#include <string>

namespace cloud_pipeline {
namespace po = boost::program_options;
namespace {

// Upper bounds for the counts; every count must also be at least 1.
constexpr long MAX_FRAMES = 100000;
constexpr long MAX_RINGS = 1024;
constexpr long MAX_COLUMNS = 36000;
/// The largest domain id whose ports fit the port range.
constexpr long MAX_DOMAIN = 232;

// Returns the value as size_t only after it lies in 1..maximum, so a negative long cannot wrap
// into a huge count; the error reads e.g. "--rings must lie between 1 and 1024".
std::size_t checkedCount(long value, long maximum, char const* what) {
  if (value < 1 || value > maximum) {
    std::string const text =
        std::string(what) + " must lie between 1 and " + std::to_string(maximum);
    throw ostrel::modules::OptionsParser::InvalidInputError(text.c_str());
  }
  return static_cast<std::size_t>(value);
}

// Precedence: a command-line value, then CloudPipeline.<key> in the settings, then the fallback;
// with no --frames and no CloudPipeline.frames, frames is 5.
template <class T>
T pick(std::optional<T> const& given, ostrel::SettingsManager const& settings,
       std::string const& key, T fallback) {
  if (given) return *given;
  std::string const path = "CloudPipeline." + key;
  if (settings.exists(path)) return settings.get<T>(path);
  return fallback;
}

double checkedSeconds(double value, double minimum, double maximum, char const* what) {
  // Written as a negated conjunction so NaN fails both comparisons and is rejected.
  if (!(value >= minimum && value <= maximum)) {
    std::string const text = std::string(what) + " must lie between " + std::to_string(minimum) +
                             " and " + std::to_string(maximum);
    throw ostrel::modules::OptionsParser::InvalidInputError(text.c_str());
  }
  return value;
}

void processDistributed(po::variables_map const& variables, DistributedSettings& settings) {
  if (variables.count("publish") && variables.count("subscribe")) {
    throw ostrel::modules::OptionsParser::InvalidInputError(
        "--publish and --subscribe exclude each other");
  }
  if (variables.count("publish")) {
    settings.mode = PipelineMode::Publish;
    settings.topic = variables["publish"].as<std::string>();
  } else if (variables.count("subscribe")) {
    settings.mode = PipelineMode::Subscribe;
    settings.topic = variables["subscribe"].as<std::string>();
  }
  // A bare "/" is rejected like an empty topic; the check applies only when a DDS mode was chosen.
  if (settings.mode != PipelineMode::Local && (settings.topic.empty() || settings.topic == "/")) {
    throw ostrel::modules::OptionsParser::InvalidInputError("the DDS topic name must not be empty");
  }
  if (variables.count("rate")) {
    // Ranges: rate 0.1 to 1000 clouds per second, wait 0 to 3600 s (0 publishes at once), idle 0.1
    // to 3600 s; an omitted option keeps its default.
    settings.rate = checkedSeconds(variables["rate"].as<double>(), 0.1, 1000.0, "--rate");
  }
  if (variables.count("wait")) {
    settings.wait = checkedSeconds(variables["wait"].as<double>(), 0.0, 3600.0, "--wait");
  }
  if (variables.count("idle")) {
    settings.idle = checkedSeconds(variables["idle"].as<double>(), 0.1, 3600.0, "--idle");
  }
  if (variables.count("domain")) {
    // Read as long so a negative domain is caught before the unsigned cast.
    long const domain = variables["domain"].as<long>();
    if (domain < 0 || domain > MAX_DOMAIN) {
      throw ostrel::modules::OptionsParser::InvalidInputError(
          ("--domain must lie between 0 and " + std::to_string(MAX_DOMAIN)).c_str());
    }
    settings.domain = static_cast<std::uint32_t>(domain);
  }
  if (variables.count("interface"))
    settings.networkInterface = variables["interface"].as<std::string>();
}

}  // namespace

// Scans argv before Boost parses it and accepts both "--publish X" and "--publish=X" (rfind at 0
// is a starts-with test). The first mode flag found wins; giving both is rejected later by
// processDistributed.
PipelineMode requestedMode(int argc, char const* const* argv) {
  for (int index = 1; index < argc; ++index) {
    std::string const argument = argv[index];
    if (argument == "--publish" || argument.rfind("--publish=", 0) == 0)
      return PipelineMode::Publish;
    if (argument == "--subscribe" || argument.rfind("--subscribe=", 0) == 0) {
      return PipelineMode::Subscribe;
    }
  }
  return PipelineMode::Local;
}

PipelineOptions::PipelineOptions() {
  // No option has a Boost default, so count() tells whether it was given and the defaults stay in
  // PipelineSettings and DistributedSettings.
  options_.add_options()                                               //
      ("frames", po::value<long>(), "Number of clouds to produce")     //
      ("rings", po::value<long>(), "Rings (rows) of a cloud")          //
      ("columns", po::value<long>(), "Columns of a cloud")             //
      ("sensor", po::value<std::string>(), "Name of the LiDAR frame")  //
      ("output", po::value<std::string>(), "PCD file to write the last coloured cloud to");
  options_.add_options()  //
      ("publish", po::value<std::string>(),
       "Run the driver and converter and publish clouds and transforms on DDS, clouds on "
       "this ROS topic")  //
      ("subscribe", po::value<std::string>(),
       "Run the rest of the road on the clouds and transforms received on DDS, clouds from "
       "this ROS topic")                                                               //
      ("rate", po::value<double>(), "Clouds per second when publishing (default 10)")  //
      ("wait", po::value<double>(),
       "Seconds to wait for a subscriber before publishing (default 2)")  //
      ("idle", po::value<double>(),
       "Seconds without a cloud after which the subscriber stops (default 5)")  //
      ("domain", po::value<long>(), "DDS domain id (default 0)")                //
      ("interface", po::value<std::string>(),
       "Network interface for DDS (default: Cyclone's configuration)");
}

po::options_description const& PipelineOptions::getOptions() { return options_; }

void PipelineOptions::processOptions(po::variables_map const& variables) {
  if (variables.count("frames")) frames_ = variables["frames"].as<long>();
  if (variables.count("rings")) rings_ = variables["rings"].as<long>();
  if (variables.count("columns")) columns_ = variables["columns"].as<long>();
  if (variables.count("sensor")) sensor_ = variables["sensor"].as<std::string>();
  if (variables.count("output")) output_ = variables["output"].as<std::string>();
  // distributed_ starts at the DistributedSettings defaults; only given options overwrite them.
  processDistributed(variables, distributed_);
  // Only the throw matters here; the checked value is discarded and the raw long is kept for
  // resolve().
  if (frames_) checkedCount(*frames_, MAX_FRAMES, "--frames");
  if (rings_) checkedCount(*rings_, MAX_RINGS, "--rings");
  if (columns_) checkedCount(*columns_, MAX_COLUMNS, "--columns");
}

PipelineSettings PipelineOptions::resolve(ostrel::SettingsManager const& settings) const {
  // A default-constructed PipelineSettings supplies the fallbacks; counts travel as long through
  // pick so the range check sees negative settings values too.
  PipelineSettings const defaults;
  PipelineSettings result;
  result.frames = checkedCount(
      pick(frames_, settings, "frames", static_cast<long>(defaults.frames)), MAX_FRAMES, "frames");
  result.rings = checkedCount(pick(rings_, settings, "rings", static_cast<long>(defaults.rings)),
                              MAX_RINGS, "rings");
  result.columns =
      checkedCount(pick(columns_, settings, "columns", static_cast<long>(defaults.columns)),
                   MAX_COLUMNS, "columns");
  // Sensor and output names are not checked; an empty string passes through.
  result.sensor = pick(sensor_, settings, "sensor", defaults.sensor);
  result.output = pick(output_, settings, "output", defaults.output);
  return result;
}

}  // namespace cloud_pipeline
