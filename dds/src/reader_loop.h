#pragma once

#include <dds/dds.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "entity.h"

namespace ostrel::dds {

/// A thread that waits for data on a set of readers and hands each reader
/// with data to a callback, until stopped. Stopping wakes the thread at
/// once through a guard condition; the wait itself also ends every
/// `WAKE_PERIOD`, so the loop never depends on a wake-up alone.
class ReaderLoop {
 public:
  /// Called on the loop's thread with a reader that has unread samples.
  using Handler = std::function<void(dds_entity_t reader)>;

  ReaderLoop(dds_entity_t participant, std::vector<dds_entity_t> readers, Handler handler);
  /// Stops and joins the thread.
  ~ReaderLoop();

  ReaderLoop(ReaderLoop const&) = delete;
  ReaderLoop& operator=(ReaderLoop const&) = delete;

  /// Ends the loop and waits for its thread, unless called on that thread
  /// (from the handler), where the loop ends after the handler returns.
  void stop();

  /// True once `stop` was called; a handler checks it between samples.
  bool stopping() const { return stopping_; }

  /// True on the loop's own thread.
  bool onLoopThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void run();

  std::vector<dds_entity_t> readers_;
  Handler handler_;
  Entity waitset_;
  Entity guard_;
  std::vector<Entity> conditions_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace ostrel::dds
