/*
 * Runs one thread that waits on a waitset holding a guard condition and one read condition per
 * reader, and calls the handler for each reader whose condition fired. Attachment values map back
 * to readers: 0 is the guard, and index + 1 is the reader at that index.
 */
#include "reader_loop.h"

#include <utility>

namespace ostrel::dds {
namespace {

constexpr dds_duration_t WAKE_PERIOD = DDS_MSECS(200);

}  // namespace

ReaderLoop::ReaderLoop(dds_entity_t participant, std::vector<dds_entity_t> readers, Handler handler)
    : readers_(std::move(readers)), handler_(std::move(handler)) {
  waitset_ = Entity(checked(dds_create_waitset(participant), "creating a waitset"));
  guard_ = Entity(checked(dds_create_guardcondition(participant), "creating a guard condition"));
  // Attached with 0 so run can tell the guard apart from every reader.
  checkReturn(dds_waitset_attach(waitset_.get(), guard_.get(), 0), "attaching the guard condition");
  for (std::size_t index = 0; index < readers_.size(); ++index) {
    conditions_.emplace_back(
        checked(dds_create_readcondition(readers_[index], DDS_NOT_READ_SAMPLE_STATE),
                "creating a read condition"));
    checkReturn(dds_waitset_attach(waitset_.get(), conditions_.back().get(),
                                   static_cast<dds_attach_t>(index + 1)),
                "attaching a read condition");
  }
  // Started last, once every member the thread uses exists.
  thread_ = std::thread([this] { run(); });
}

ReaderLoop::~ReaderLoop() {
  stop();
  if (thread_.joinable()) {
    // Only a handler that destroys its own loop gets here; the thread must
    // not wait for itself.
    thread_.detach();
  }
}

void ReaderLoop::stop() {
  stopping_ = true;
  dds_set_guardcondition(guard_.get(), true);
  // Joining from the loop thread would wait on itself, so a stop called from a handler only sets
  // the flag.
  if (thread_.joinable() && !onLoopThread()) thread_.join();
}

void ReaderLoop::run() {
  // One slot per attached condition, so a single wait can report all of them.
  std::vector<dds_attach_t> triggered(readers_.size() + 1);
  while (!stopping_) {
    dds_return_t const count =
        dds_waitset_wait(waitset_.get(), triggered.data(), triggered.size(), WAKE_PERIOD);
    // The flag is checked again between readers, so a stop inside a handler skips the remaining
    // ones.
    for (dds_return_t index = 0; index < count && !stopping_; ++index) {
      if (triggered[index] > 0) handler_(readers_[triggered[index] - 1]);
    }
  }
}

}  // namespace ostrel::dds
