#pragma once

#include <string>

#include <ostrel/core/transform_manager.h>
#include <ostrel/settings/settings_manager.h>

#include "pipeline_options.h"
#include "synthetic_lidar_driver.h"

namespace cloud_pipeline {

/// Time of the first trajectory sample, in nanoseconds.
inline constexpr std::int64_t TRAJECTORY_START = 1'000'000'000;
/// Delay of the first cloud after the first trajectory sample.
inline constexpr std::int64_t FIRST_CLOUD_DELAY = 25'000'000;
/// How far the trajectory is fed beyond the stamp of the next cloud.
inline constexpr std::int64_t TRAJECTORY_LEAD = 20'000'000;

/// Loads the transforms of the store's "Transforms" list into `manager` and
/// renames their world frame, the vehicle body in the calibration, to
/// `BODY_FRAME`, so every LiDAR hangs below the body.
/// @throws std::runtime_error when there is no such frame or `sensor` is not
///         among the loaded frames.
void loadCalibration(ostrel::SettingsManager const& store, std::string const& sensor,
                     ostrel::TransformManager& manager);

/// The synthetic sensor of the settings, its first cloud `FIRST_CLOUD_DELAY`
/// after the trajectory starts.
DriverSettings driverSettings(PipelineSettings const& settings);

}  // namespace cloud_pipeline
