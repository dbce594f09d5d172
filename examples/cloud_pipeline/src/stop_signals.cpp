/*
 * The signal handler only sets a sig_atomic_t flag, which stopSignalled reads from the main loop.
 */
#include "stop_signals.h"

#include <csignal>

namespace cloud_pipeline {
namespace {

volatile std::sig_atomic_t signalled = 0;

extern "C" void onStopSignal(int) { signalled = 1; }

}  // namespace

void catchStopSignals() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
}

bool stopSignalled() { return signalled != 0; }

}  // namespace cloud_pipeline
