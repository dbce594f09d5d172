/*
 * Builds and drives the local cloud road. Settings resolve the options, load the calibration and
 * build the stages, linking driver → converter → sequence and world stages → colours → sink. run()
 * produces frames on the calling thread, feeding the trajectory ahead of each cloud's stamp, and
 * the stop event writes the PCD file and prints the summary once per start. Stage links go in the
 * pre-stop connection list, the pipeline's own event slots in the post-stop list.
 */
#include "cloud_pipeline.h"

#include "calibration.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <utility>

#include <ostrel/benchmark_utility/scoped_benchmark.h>
#include <ostrel/core/frames.h>

namespace cloud_pipeline {

CloudPipeline::CloudPipeline(std::shared_ptr<PipelineOptions> options, std::ostream& out)
    : StagedPipeline("CloudPipeline"), options_(std::move(options)), out_(out) {
  // The pipeline's own slots go in the post-stop list: cut after the first
  // stop event, so the destructor's second stop reaches nothing.
  postStopConnections.push_back(connectSettings([this](auto const& store) { onSettings(store); }));
  postStopConnections.push_back(connectStart([this] { onStart(); }));
  postStopConnections.push_back(connectStop([this] { onStop(); }));
}

CloudPipeline::~CloudPipeline() { closeStages(world_.get()); }

void CloudPipeline::onSettings(std::shared_ptr<ostrel::SettingsManager> const& store) {
  // Resolved before the calibration because the sensor name comes from the resolved settings; a
  // range error or missing frame throws out of the settings event before build(), leaving driver_
  // null so run() refuses to start.
  settings_ = options_->resolve(*store);
  loadCalibration(*store, settings_.sensor, manager_);
  build();
}

void CloudPipeline::build() {
  driver_ = std::make_unique<SyntheticLidarDriver>(driverSettings(settings_));
  // The trajectory and the feeder both begin at TRAJECTORY_START, the same origin as the driver's
  // first stamp.
  feeder_ = std::make_unique<TrajectoryFeeder>(VehicleTrajectory(TRAJECTORY_START),
                                               TRAJECTORY_START, manager_);
  converter_ = std::make_unique<ostrel::modules::XYZI_PCL_Converter>();
  sequence_ = std::make_unique<SequenceStage>();
  world_ = std::make_unique<WorldTransformStage>(manager_);
  colors_ = std::make_unique<RingColorStage>(ringColorTable(settings_.rings));
  sink_ = std::make_unique<PcdSink>();

  preStopConnections.push_back(driver_->connect([this](ostrel::otl::XYZICloud const& cloud) {
    ostrel::ScopedBenchmark timing(converter_timer_);
    converter_->slot(cloud);
  }));
  // The converter's output fans out to both the sequence check and the world stage; only the world
  // stage's output continues to colours and the sink.
  preStopConnections.push_back(converter_->connect(
      [this](ostrel::modules::XYZIRCloudPtr cloud) { sequence_->slot(cloud); }));
  preStopConnections.push_back(
      converter_->connect([this](ostrel::modules::XYZIRCloudPtr cloud) { world_->slot(cloud); }));
  preStopConnections.push_back(
      world_->connect([this](ostrel::modules::XYZIRCloudPtr cloud) { colors_->slot(cloud); }));
  preStopConnections.push_back(
      colors_->connect([this](ColoredCloudPtr cloud) { sink_->slot(cloud); }));
}

void CloudPipeline::onStart() {
  frame_timer_.enableHierarchy();
  // Cleared so a stop after a new start prints its report again.
  reported_ = false;
}

void CloudPipeline::run() {
  if (!driver_) throw std::logic_error("the cloud pipeline runs only after its settings");
  for (std::size_t index = 0; index < settings_.frames; ++index) {
    frame_timer_.start();
    // The trajectory is fed up to the cloud's stamp plus TRAJECTORY_LEAD (20 ms) before the cloud
    // is produced, so the world stage has poses past that stamp to look up.
    auto const stamp = static_cast<std::int64_t>(driver_->stampOf(index));
    feeder_->feedUntil(stamp + TRAJECTORY_LEAD);
    driver_->produce(index);
    // Compared in onStop with the sink's count to tell whether every frame made it through.
    ++produced_;
    frame_timer_.stop();
  }
}

// The world stage is passed so the base can wait for its work on the last frame.
void CloudPipeline::stop() { stopAfterLastFrame(world_.get()); }

void CloudPipeline::onStop() {
  // Skipped when the report was already made for this start or when no stages were ever built.
  if (reported_ || !sink_) return;
  reported_ = true;
  bool written = false;
  try {
    sink_->write(settings_.output);
    written = true;
  } catch (std::exception const& error) {
    getLogger().errorStream() << error.what();
  }
  // Success needs the file, no transform lookup failures and every produced frame reaching the
  // sink.
  succeeded_ = written && world_->failures() == 0 && sink_->received() == produced_;
  printSummary();
  if (written) out_ << "PCD file written: " << settings_.output << "\n";
}

void CloudPipeline::printSummary() {
  // Null when no cloud reached the sink; the summary then shows 0 points.
  ColoredCloudPtr const last = sink_->last();
  out_ << "Cloud pipeline summary\n"
       << "  sensor:            " << settings_.sensor << " (" << settings_.rings << " rings x "
       << settings_.columns << " columns)\n"
       << "  frames produced:   " << produced_ << "\n"
       << "  frames coloured:   " << sink_->received() << "\n"
       << "  sequence gaps:     " << sequence_->gaps() << " (" << sequence_->missing()
       << " missing)\n"
       << "  lookup failures:   " << world_->failures() << "\n"
       << "  last cloud points: " << (last ? last->size() : 0) << "\n";
  out_ << "Main-thread timings\n";
  out_ << frame_timer_ << "\n";
  out_ << "Thread-pool timings\n";
  out_ << world_->timer() << "\n" << colors_->timer() << "\n";
  out_ << "Stop timings\n";
  out_ << sink_->timer() << "\n";
}

}  // namespace cloud_pipeline
