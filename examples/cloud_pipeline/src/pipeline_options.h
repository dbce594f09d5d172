#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <boost/program_options.hpp>

#include <ostrel/core/plain_options_parser.h>
#include <ostrel/settings/settings_manager.h>

namespace cloud_pipeline {

/// What the example runs: frame count, sensor shape, sensor name and the
/// PCD file written at the end.
struct PipelineSettings {
  std::size_t frames = 5;
  std::size_t rings = 16;
  std::size_t columns = 360;
  std::string sensor = "north";
  std::string output = "cloud_pipeline.pcd";
};

/// Which part of the road this process runs.
enum class PipelineMode {
  /// Every stage in this process.
  Local,
  /// Driver and converter; clouds and transforms go out on DDS.
  Publish,
  /// Clouds and transforms from DDS through the rest of the road.
  Subscribe
};

/// The command-line options of the distributed modes.
struct DistributedSettings {
  PipelineMode mode = PipelineMode::Local;
  /// ROS topic of the clouds.
  std::string topic;
  /// Clouds per second that the publisher sends.
  double rate = 10.0;
  /// Seconds the publisher waits for a subscriber before it starts.
  double wait = 2.0;
  /// Seconds without a cloud after which the subscriber stops.
  double idle = 5.0;
  std::uint32_t domain = 0;
  /// Network interface for DDS; empty leaves Cyclone's configuration alone.
  std::string networkInterface;
};

/// The example's own command-line options. Values given on the command line
/// win over the "CloudPipeline" section of the settings, which wins over the
/// built-in defaults.
class PipelineOptions : public ostrel::modules::PlainOptionsParser {
 public:
  PipelineOptions();

  boost::program_options::options_description const& getOptions() override;
  /// @throws OptionsParser::InvalidInputError for a count out of range.
  void processOptions(boost::program_options::variables_map const& variables) override;

  /// The settings: the command line over the "CloudPipeline" section at the
  /// store's current node over the defaults.
  /// @throws OptionsParser::InvalidInputError for a count out of range.
  /// @throws boost::property_tree::ptree_bad_data for an unreadable number.
  PipelineSettings resolve(ostrel::SettingsManager const& settings) const;

  /// The distributed-mode options given on the command line.
  DistributedSettings const& distributed() const { return distributed_; }

 private:
  boost::program_options::options_description options_{"Cloud pipeline options"};
  std::optional<long> frames_;
  std::optional<long> rings_;
  std::optional<long> columns_;
  std::optional<std::string> sensor_;
  std::optional<std::string> output_;
  DistributedSettings distributed_;
};

/// The mode that the command line asks for, seen before the options are
/// parsed (the pipeline to build depends on it).
PipelineMode requestedMode(int argc, char const* const* argv);

}  // namespace cloud_pipeline
