/*
 * Shared teardown for the example's pipelines. Both methods first let the world stage finish its
 * frame. closeStages then disconnects every stage connection, while stopAfterLastFrame runs the
 * base stop.
 */
#include "staged_pipeline.h"

#include <exception>

namespace cloud_pipeline {

void StagedPipeline::closeStages(WorldTransformStage* world) {
  if (world) {
    try {
      world->finish();
    } catch (std::exception const& error) {
      getLogger().errorStream() << "last frame failed: " << error.what();
    }
  }
  for (auto& connection : preStopConnections) connection.disconnect();
  for (auto& connection : postStopConnections) connection.disconnect();
}

void StagedPipeline::stopAfterLastFrame(WorldTransformStage* world) {
  std::exception_ptr failure;
  try {
    if (world) world->finish();
  } catch (...) {
    // The error is held so that the base stop still runs before it leaves.
    failure = std::current_exception();
  }
  LaunchPipeline::stop();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace cloud_pipeline
