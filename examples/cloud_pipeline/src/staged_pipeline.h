#pragma once

#include <string>

#include <ostrel/core/launch_pipeline.h>

#include "world_transform_stage.h"

namespace cloud_pipeline {

/// The example's pipelines: a launch pipeline that takes its stages down in
/// one way.
class StagedPipeline : public ostrel::modules::LaunchPipeline {
 protected:
  explicit StagedPipeline(std::string const& name) : LaunchPipeline(name) {}

  /// For destructors: waits for the frame in flight of `world` (when there is
  /// a stage), logging what its work threw, then cuts every stage connection
  /// before the stages go.
  void closeStages(WorldTransformStage* world);

  /// For `stop`: waits for the frame in flight of `world` (when there is a
  /// stage), then stops as the base pipeline does; what that frame's work
  /// threw passes out after the stop event.
  void stopAfterLastFrame(WorldTransformStage* world);
};

}  // namespace cloud_pipeline
