/*
 * Runs the receiving process. After the settings arrive, it builds the sequence, world, colour and
 * sink stages, plus a DDS participant with a transform listener and a cloud subscriber. receive
 * stamps each delivered cloud with a schedule index and waits briefly for its transforms. It then
 * hands the cloud to the world stage, whose output is coloured and passed to the sink. run only
 * polls counters until all frames arrive, an idle spell passes or a signal comes. stop halts the
 * subscriber and drains the last frame, and the stop event writes the PCD file and prints a
 * summary once.
 */
#include "subscribing_pipeline.h"

#include <cmath>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <utility>

#include <ostrel/core/frames.h>

#include "calibration.h"
#include "stop_signals.h"

namespace cloud_pipeline {
namespace {

// Monotonic nanoseconds, used by both receive and run for the idle test.
std::int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

/// The index of a cloud in the synthetic sensor's schedule, from its stamp
/// in microseconds.
std::uint32_t scheduleIndex(std::uint64_t stampUs) {
  // Converts the stamp from µs to the units of TRAJECTORY_START, subtracts the schedule offset,
  // divides by the driver's default period and rounds. Example: a stamp exactly one period past
  // the offset gives index 1; stamps before the offset give 0.
  double const offset = static_cast<double>(stampUs) * 1000.0 -
                        static_cast<double>(TRAJECTORY_START + FIRST_CLOUD_DELAY);
  double const index = std::round(offset / static_cast<double>(DriverSettings{}.period));
  return index > 0.0 ? static_cast<std::uint32_t>(index) : 0;
}

}  // namespace

SubscribingPipeline::SubscribingPipeline(std::shared_ptr<PipelineOptions> options,
                                         std::ostream& out)
    : StagedPipeline("SubscribingPipeline"), options_(std::move(options)), out_(out) {
  postStopConnections.push_back(connectSettings([this](auto const& store) { onSettings(store); }));
  postStopConnections.push_back(connectStop([this] { onStop(); }));
}

SubscribingPipeline::~SubscribingPipeline() {
  // The DDS threads go first: nothing may reach the stages while they go.
  subscriber_.reset();
  listener_.reset();
  // Only after the DDS objects are gone does the world stage finish its frame and the connections
  // get cut.
  closeStages(world_.get());
}

void SubscribingPipeline::onSettings(std::shared_ptr<ostrel::SettingsManager> const& store) {
  settings_ = options_->resolve(*store);
  // The stages and their connections are built before the subscriber exists, so the chain is
  // complete by the time receive can run.
  sequence_ = std::make_unique<SequenceStage>();
  world_ = std::make_unique<WorldTransformStage>(manager_);
  colors_ = std::make_unique<RingColorStage>(ringColorTable(settings_.rings));
  sink_ = std::make_unique<PcdSink>();
  preStopConnections.push_back(
      world_->connect([this](ostrel::modules::XYZIRCloudPtr cloud) { colors_->slot(cloud); }));
  preStopConnections.push_back(
      colors_->connect([this](ColoredCloudPtr cloud) { sink_->slot(cloud); }));

  DistributedSettings const& distributed = options_->distributed();
  participant_.emplace(distributed.domain, distributed.networkInterface);
  // The listener feeds manager_, the same manager the world stage was given, so the transforms
  // received here become the world stage's lookups.
  listener_ = std::make_unique<ostrel::dds::TransformListener>(*participant_, manager_);
  subscriber_ = std::make_unique<ostrel::dds::CloudSubscriber>(*participant_, distributed.topic);
  preStopConnections.push_back(
      subscriber_->connect([this](ostrel::modules::XYZIRCloudPtr cloud) { receive(cloud); }));
}

void SubscribingPipeline::awaitTransform(ostrel::modules::XYZIRCloudPtr const& cloud) const {
  // The stamp is scaled by 1000, the same scaling scheduleIndex applies to reach the trajectory's
  // time units.
  long const time = static_cast<long>(cloud->header.stamp) * 1000;
  auto const deadline = std::chrono::steady_clock::now() + TRANSFORM_WAIT;
  ostrel::Pose pose;
  // Polls every 2 ms until the interpolated pose at the stamp exists or TRANSFORM_WAIT passes. On
  // timeout it returns anyway, and the cloud still goes to the world stage.
  while (manager_.getTransform(cloud->header.frame_id, ostrel::frames::GLOBAL_FRAME, time,
                               ostrel::TransformManager::Interpolated,
                               pose) != ostrel::TransformManager::Success &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void SubscribingPipeline::receive(ostrel::modules::XYZIRCloudPtr const& cloud) {
  // Set first, so run's idle timer counts from the arrival rather than from the end of processing.
  last_arrival_ = steadyNow();
  // Only this road shares the cloud, and the sequence stage reads the number.
  cloud->header.seq = scheduleIndex(cloud->header.stamp);
  sequence_->slot(cloud);
  // Runs after the sequence check and before the world stage, so only the world lookup waits for
  // late transforms.
  awaitTransform(cloud);
  world_->slot(cloud);
  ++received_;
}

void SubscribingPipeline::run() {
  if (!subscriber_) throw std::logic_error("the cloud pipeline runs only after its settings");
  catchStopSignals();
  // idle is in seconds; it is converted to nanoseconds to compare with steadyNow.
  auto const idle = static_cast<std::int64_t>(options_->distributed().idle * 1e9);
  // Counted from the start of run, so a publisher that never sends ends the run after idle
  // seconds.
  last_arrival_ = steadyNow();
  while (true) {
    // The checks run in this order, so when several hold at once, stop_reason_ names the first.
    if (received_ >= settings_.frames) {
      stop_reason_ = "all frames received";
      break;
    }
    if (steadyNow() - last_arrival_ > idle) {
      stop_reason_ = "idle";
      break;
    }
    if (stopSignalled()) {
      stop_reason_ = "signal";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void SubscribingPipeline::stop() {
  // Halting the subscriber first keeps new clouds from entering while the world stage drains.
  if (subscriber_) subscriber_->stop();
  stopAfterLastFrame(world_.get());
}

void SubscribingPipeline::onStop() {
  // Reports once, and only after onSettings built the stages.
  if (reported_ || !sink_) return;
  reported_ = true;
  bool written = false;
  // No file is written for a run that coloured nothing, and such a run then counts as failed.
  if (sink_->received() > 0) {
    try {
      sink_->write(settings_.output);
      written = true;
    } catch (std::exception const& error) {
      getLogger().errorStream() << error.what();
    }
  }
  // Success also needs the sink to have taken exactly as many coloured clouds as receive counted.
  succeeded_ = written && world_->failures() == 0 && sink_->received() == received_;
  ColoredCloudPtr const last = sink_->last();
  out_ << "Cloud subscriber summary\n"
       << "  topic:             " << options_->distributed().topic << " (domain "
       << participant_->domain() << ")\n"
       << "  stopped by:        " << stop_reason_ << "\n"
       << "  clouds received:   " << received_ << "\n"
       << "  malformed dropped: " << subscriber_->droppedCount() << "\n"
       << "  transforms:        " << listener_->receivedCount() << "\n"
       << "  frames coloured:   " << sink_->received() << "\n"
       << "  sequence gaps:     " << sequence_->gaps() << " (" << sequence_->missing()
       << " missing)\n"
       << "  lookup failures:   " << world_->failures() << "\n"
       << "  last cloud points: " << (last ? last->size() : 0) << "\n";
  out_ << "Thread-pool timings\n" << world_->timer() << "\n" << colors_->timer() << "\n";
  if (written) out_ << "PCD file written: " << settings_.output << "\n";
}

}  // namespace cloud_pipeline
