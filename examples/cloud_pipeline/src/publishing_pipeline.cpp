/*
 * Runs the publishing process. When the settings arrive, onSettings builds a DDS participant, a
 * cloud publisher, a transform publisher, the synthetic driver and the converter. It then chains
 * driver → converter → cloud publisher through signal connections. run waits for subscribers and
 * publishes the sensor's static calibration once. It then paces frame production on a steady clock
 * and sends trajectory samples ahead of each cloud's stamp. The stop event prints a summary once
 * and records success. run needs onSettings to have happened first, because every stage is created
 * there.
 */
#include "publishing_pipeline.h"

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <utility>

#include <ostrel/core/frames.h>

#include "calibration.h"
#include "stop_signals.h"

namespace cloud_pipeline {

// The trajectory and the next sample both begin at TRAJECTORY_START, so the first
// publishTrajectoryUntil call sends the sample at the start time.
PublishingPipeline::PublishingPipeline(std::shared_ptr<PipelineOptions> options, std::ostream& out)
    : StagedPipeline("PublishingPipeline"),
      options_(std::move(options)),
      out_(out),
      trajectory_(TRAJECTORY_START),
      next_sample_(TRAJECTORY_START) {
  // The settings and stop handlers go in postStopConnections, while the stage chain built in
  // onSettings goes in preStopConnections; closeStages cuts both lists.
  postStopConnections.push_back(connectSettings([this](auto const& store) { onSettings(store); }));
  postStopConnections.push_back(connectStop([this] { onStop(); }));
}

// There is no world transform stage here, so closeStages only disconnects.
PublishingPipeline::~PublishingPipeline() { closeStages(nullptr); }

void PublishingPipeline::onSettings(std::shared_ptr<ostrel::SettingsManager> const& store) {
  settings_ = options_->resolve(*store);
  loadCalibration(*store, settings_.sensor, calibration_);
  DistributedSettings const& distributed = options_->distributed();
  // participant_ is an optional so that it can be built here, after the distributed settings are
  // known; the publishers below take it by reference, so it must be emplaced before them.
  participant_.emplace(distributed.domain, distributed.networkInterface);
  clouds_ = std::make_unique<ostrel::dds::CloudPublisher>(*participant_, distributed.topic);
  transforms_ = std::make_unique<ostrel::dds::TransformPublisher>(*participant_);
  driver_ = std::make_unique<SyntheticLidarDriver>(driverSettings(settings_));
  converter_ = std::make_unique<ostrel::modules::XYZI_PCL_Converter>();
  preStopConnections.push_back(
      driver_->connect([this](ostrel::otl::XYZICloud const& cloud) { converter_->slot(cloud); }));
  preStopConnections.push_back(
      converter_->connect([this](ostrel::modules::XYZIRCloudPtr cloud) { clouds_->slot(cloud); }));
}

void PublishingPipeline::publishTrajectoryUntil(std::int64_t time) {
  // Sends every sample from next_sample_ up to and including time, one per PERIOD. next_sample_
  // remembers where it stopped, so later calls never resend a sample. Example: with next_sample_
  // at T and time at T + 2·PERIOD, three samples go out and next_sample_ ends at T + 3·PERIOD.
  for (; next_sample_ <= time; next_sample_ += TrajectoryFeeder::PERIOD) {
    transforms_->publish(ostrel::frames::GLOBAL_FRAME, ostrel::frames::BODY_FRAME,
                         trajectory_.bodyInWorld(next_sample_), next_sample_);
    ++transforms_published_;
  }
}

void PublishingPipeline::run() {
  if (!driver_) throw std::logic_error("the cloud pipeline runs only after its settings");
  catchStopSignals();
  DistributedSettings const& distributed = options_->distributed();
  // wait is in seconds; 1.5 becomes 1500 ms.
  auto const waitFor = std::chrono::milliseconds(static_cast<long>(distributed.wait * 1000));
  // Waits up to that time for one matched subscriber. Publishing then goes ahead whether or not
  // one matched, and the matched count is kept for the summary.
  clouds_->waitForSubscribers(1, waitFor);
  subscribers_at_start_ = clouds_->matchedSubscribers();

  // The sensor's placement on the body: the manager's transform from the
  // sensor frame to the body maps sensor coordinates into the body frame.
  ostrel::Pose sensorOnBody;
  // Without a calibration for the sensor, run throws before any cloud is produced.
  if (calibration_.getTransform(settings_.sensor, ostrel::frames::BODY_FRAME, sensorOnBody) !=
      ostrel::TransformManager::Success) {
    throw std::runtime_error("no calibration of the sensor \"" + settings_.sensor + "\"");
  }
  transforms_->publishStatic(ostrel::frames::BODY_FRAME, settings_.sensor, sensorOnBody);
  ++transforms_published_;

  // Frame index i is due at start + i / rate seconds; with rate 20, frame 3 sleeps until 150 ms
  // after start. Every frame is scheduled from one fixed start, so a slow frame does not push
  // later ones back.
  auto const period = std::chrono::duration<double>(1.0 / distributed.rate);
  auto const start = std::chrono::steady_clock::now();
  // A stop signal ends the loop between frames, which leaves produced_ below settings_.frames.
  for (std::size_t index = 0; index < settings_.frames && !stopSignalled(); ++index) {
    std::this_thread::sleep_until(start +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      period * static_cast<double>(index)));
    auto const stamp = static_cast<std::int64_t>(driver_->stampOf(index));
    // The trajectory goes out up to TRAJECTORY_LEAD beyond the cloud's stamp, before the cloud
    // itself, so samples on both sides of the stamp are already sent.
    publishTrajectoryUntil(stamp + TRAJECTORY_LEAD);
    driver_->produce(index);
    ++produced_;
  }
}

void PublishingPipeline::onStop() {
  // Reports once, and only if onSettings built the publishers.
  if (reported_ || !clouds_) return;
  reported_ = true;
  // Success needs every configured frame produced and every produced cloud counted as published by
  // the publisher.
  succeeded_ = produced_ == settings_.frames && clouds_->publishedCount() == produced_;
  out_ << "Cloud publisher summary\n"
       << "  topic:             " << options_->distributed().topic << " (domain "
       << participant_->domain() << ")\n"
       << "  sensor:            " << settings_.sensor << " (" << settings_.rings << " rings x "
       << settings_.columns << " columns)\n"
       << "  subscribers:       " << subscribers_at_start_ << " at start\n"
       << "  clouds published:  " << clouds_->publishedCount() << " of " << settings_.frames << "\n"
       << "  transforms sent:   " << transforms_published_ << "\n";
}

}  // namespace cloud_pipeline
