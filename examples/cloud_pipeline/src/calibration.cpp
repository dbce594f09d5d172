/*
 * Loads the sensor calibration into a TransformManager and checks it against the pipeline, and
 * derives the synthetic driver's settings from the pipeline settings. loadCalibration throws
 * before any stage is built when the calibration cannot place the sensor.
 */
#include "calibration.h"

#include <algorithm>
#include <stdexcept>

#include <ostrel/core/frames.h>

namespace cloud_pipeline {

void loadCalibration(ostrel::SettingsManager const& store, std::string const& sensor,
                     ostrel::TransformManager& manager) {
  manager.loadTransforms(store);
  // The rename fails when the loaded list has no GLOBAL_FRAME, which is turned into an error here
  // rather than left for a later lookup to fail on.
  if (manager.updateFrameName(ostrel::frames::GLOBAL_FRAME, ostrel::frames::BODY_FRAME) !=
      ostrel::TransformManager::Success) {
    throw std::runtime_error("the settings' Transforms list has no " +
                             ostrel::frames::GLOBAL_FRAME + " frame to place the sensors on");
  }
  auto const frames = manager.getFrames();
  if (std::find(frames.begin(), frames.end(), sensor) == frames.end()) {
    throw std::runtime_error("the sensor \"" + sensor +
                             "\" is not in the settings' Transforms list");
  }
}

DriverSettings driverSettings(PipelineSettings const& settings) {
  DriverSettings driver;
  driver.sensor = settings.sensor;
  driver.rings = settings.rings;
  driver.columns = settings.columns;
  driver.first_stamp = TRAJECTORY_START + FIRST_CLOUD_DELAY;
  // The driver skips two clouds when at least three frames are produced and one otherwise: frames
  // 5 gives 2, frames 2 gives 1.
  driver.skip_before = settings.frames >= 3 ? 2 : 1;
  return driver;
}

}  // namespace cloud_pipeline
