#pragma once

namespace cloud_pipeline {

/// Makes SIGINT and SIGTERM set a flag instead of ending the process, so a
/// long-running mode can stop cleanly.
void catchStopSignals();

/// True once SIGINT or SIGTERM arrived after `catchStopSignals`.
bool stopSignalled();

}  // namespace cloud_pipeline
