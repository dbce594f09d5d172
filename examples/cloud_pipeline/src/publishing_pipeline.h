#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>

#include <ostrel/core/launch_pipeline.h>
#include <ostrel/core/transform_manager.h>
#include <ostrel/dds/cloud_publisher.h>
#include <ostrel/dds/participant.h>
#include <ostrel/dds/transform_publisher.h>
#include <ostrel/pcl/otl_to_pcl_converter.h>
#include <ostrel/settings/settings_manager.h>

#include "pipeline_options.h"
#include "staged_pipeline.h"
#include "synthetic_lidar_driver.h"
#include "vehicle_trajectory.h"

namespace cloud_pipeline {

/// The first half of the road in its own process: synthetic driver → PCL
/// converter → DDS. Publishes the sensor's calibration on `/tf_static`
/// (the sensor placed in `BODY_FRAME`), the trajectory on `/tf` (the body
/// placed in `GLOBAL_FRAME`, samples every 10 ms up to just beyond each
/// cloud) and the clouds on the chosen topic, paced at the chosen rate.
class PublishingPipeline : public StagedPipeline {
 public:
  PublishingPipeline(std::shared_ptr<PipelineOptions> options, std::ostream& out);
  ~PublishingPipeline() override;

  /// Waits up to the `--wait` time for a subscriber, then publishes the
  /// configured number of clouds (fewer after SIGINT or SIGTERM).
  /// @throws std::logic_error before the settings arrived.
  void run();

  /// True when every cloud was published.
  bool succeeded() const { return succeeded_; }

 private:
  void onSettings(std::shared_ptr<ostrel::SettingsManager> const& store);
  void onStop();
  void publishTrajectoryUntil(std::int64_t time);

  std::shared_ptr<PipelineOptions> options_;
  std::ostream& out_;
  PipelineSettings settings_;
  ostrel::TransformManager calibration_;
  std::optional<ostrel::dds::Participant> participant_;
  std::unique_ptr<ostrel::dds::CloudPublisher> clouds_;
  std::unique_ptr<ostrel::dds::TransformPublisher> transforms_;
  std::unique_ptr<SyntheticLidarDriver> driver_;
  std::unique_ptr<ostrel::modules::XYZI_PCL_Converter> converter_;
  VehicleTrajectory trajectory_;
  std::int64_t next_sample_;
  std::uint64_t transforms_published_ = 0;
  std::uint32_t subscribers_at_start_ = 0;
  std::size_t produced_ = 0;
  bool reported_ = false;
  bool succeeded_ = false;
};

}  // namespace cloud_pipeline
