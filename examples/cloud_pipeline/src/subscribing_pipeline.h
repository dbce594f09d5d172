#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>

#include <ostrel/core/launch_pipeline.h>
#include <ostrel/core/transform_manager.h>
#include <ostrel/dds/cloud_subscriber.h>
#include <ostrel/dds/participant.h>
#include <ostrel/dds/transform_listener.h>
#include <ostrel/settings/settings_manager.h>

#include "pcd_sink.h"
#include "pipeline_options.h"
#include "ring_color_stage.h"
#include "sequence_stage.h"
#include "staged_pipeline.h"
#include "world_transform_stage.h"

namespace cloud_pipeline {

/// The second half of the road in its own process: clouds from DDS →
/// sequence check and world transform → ring colours → PCD sink, with the
/// transforms from `/tf` and `/tf_static` fed into a transform manager.
///
/// The message carries no sequence number; the sequence check gets the
/// cloud's index in the sensor's 10 Hz schedule, worked out from its stamp,
/// so a lost cloud shows as a gap. A cloud waits up to
/// `TRANSFORM_WAIT` for the transforms of its stamp, which travel on other
/// topics and may arrive just after it.
class SubscribingPipeline : public StagedPipeline {
 public:
  static constexpr std::chrono::milliseconds TRANSFORM_WAIT{500};

  SubscribingPipeline(std::shared_ptr<PipelineOptions> options, std::ostream& out);
  ~SubscribingPipeline() override;

  /// Processes clouds until the configured number arrived, none came for the
  /// `--idle` time, or SIGINT or SIGTERM arrived.
  /// @throws std::logic_error before the settings arrived.
  void run();

  /// Waits for the frame in flight, then stops as the base pipeline does.
  void stop() override;

  /// True when at least one cloud was received, every received cloud reached
  /// the world frame and the PCD file was written.
  bool succeeded() const { return succeeded_; }

 private:
  void onSettings(std::shared_ptr<ostrel::SettingsManager> const& store);
  void onStop();
  void receive(ostrel::modules::XYZIRCloudPtr const& cloud);
  void awaitTransform(ostrel::modules::XYZIRCloudPtr const& cloud) const;

  std::shared_ptr<PipelineOptions> options_;
  std::ostream& out_;
  PipelineSettings settings_;
  ostrel::TransformManager manager_;
  std::unique_ptr<SequenceStage> sequence_;
  std::unique_ptr<WorldTransformStage> world_;
  std::unique_ptr<RingColorStage> colors_;
  std::unique_ptr<PcdSink> sink_;
  std::optional<ostrel::dds::Participant> participant_;
  std::unique_ptr<ostrel::dds::TransformListener> listener_;
  std::unique_ptr<ostrel::dds::CloudSubscriber> subscriber_;
  std::atomic<std::uint64_t> received_{0};
  std::atomic<std::int64_t> last_arrival_{0};
  char const* stop_reason_ = "";
  bool reported_ = false;
  bool succeeded_ = false;
};

}  // namespace cloud_pipeline
