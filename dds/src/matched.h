#pragma once

#include <dds/dds.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace ostrel::dds {

/// Readers currently matched with `writer`.
inline std::uint32_t matchedReaders(dds_entity_t writer) {
  dds_publication_matched_status_t status{};
  if (dds_get_publication_matched_status(writer, &status) < 0) return 0;
  return status.current_count;
}

/// Writers currently matched with `reader`.
inline std::uint32_t matchedWriters(dds_entity_t reader) {
  dds_subscription_matched_status_t status{};
  if (dds_get_subscription_matched_status(reader, &status) < 0) return 0;
  return status.current_count;
}

/// Polls `current` until it reaches `count` or `timeout` passed.
template <class Count>
bool waitForMatches(Count const& current, std::uint32_t count, std::chrono::milliseconds timeout) {
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  while (current() < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace ostrel::dds
