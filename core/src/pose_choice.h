/*
 * Holds the time lookup shared by the manager's pose maps and the history indexes. chooseFrom
 * searches any sorted container by key and calls the given reader only on the entries it picks, so
 * a reader that works on first access, as the index's inversion does, costs nothing for the rest.
 */
#pragma once

#include <iterator>

#include <ostrel/core/transform_manager.h>
#include <ostrel/logging/log_level.h>

#include "transform_history.h"

namespace ostrel::transform_detail {

/// The rules of `TransformManager::getTransformFromPoseMap` over any sorted
/// range of entries whose `first` is the key: `poses` offers `empty`, `size`,
/// `begin`, `end` and `upper_bound`, and `read` gives the pose of an entry
/// the rules use. The search itself looks at keys only.
template <typename Poses, typename Read>
int chooseFrom(TransformManager const& manager, Poses& poses, long time,
               TransformManager::InterpolationMethod method, Pose& pose, Read const& read) {
  // Cleared first, so every failure returns a default pose except the one past the window below.
  pose = Pose();
  if (poses.empty()) {
    return TransformManager::NotFound;
  }
  if (method == TransformManager::MostRecent ||
      (poses.size() == 1 && poses.begin()->first == 0.0)) {
    pose = read(std::prev(poses.end()));
    return TransformManager::Success;
  }

  double const t = static_cast<double>(time);
  auto after = poses.upper_bound(t);
  if (after != poses.begin() && std::prev(after)->first == t) {
    pose = read(std::prev(after));
    return TransformManager::Success;
  }
  if (poses.begin()->first > t) {
    return TransformManager::OutOfRange;
  }
  // Past the newest key, the newest pair is used and the fraction goes above 1: with keys 100 and
  // 200, time 250 gives 1.5, and time 150 gives 0.5.
  if (after == poses.end()) {
    after = std::prev(poses.end());
  }
  if (t > after->first + TransformManager::HISTORY_WINDOW) {
    pose = read(after);
    return TransformManager::OutOfRange;
  }
  // before equals after only for a single entry below the time and inside the window, which is
  // returned as is.
  auto const before = after == poses.begin() ? after : std::prev(after);

  Logger const& logger = manager.getLogger();
  if (logger.isEnabled(OSTREL_LOG_TRACE)) {
    logger.traceStream() << "Searching for pose with time " << time;
    logger.traceStream() << "Pose before                  " << truncateToInt64(before->first);
    logger.traceStream() << "Pose after                   " << truncateToInt64(after->first);
  }

  if (before->first == after->first) {
    pose = read(after);
    return TransformManager::Success;
  }
  double const elapsed = static_cast<double>(truncateToInt64(t - before->first));
  double const span = static_cast<double>(truncateToInt64(after->first - before->first));
  double const fraction = elapsed / span;
  // Interpolated refuses a fraction above 1; the other methods blend with it.
  if (method == TransformManager::Interpolated && fraction > 1.0) {
    logger.warn(
        "Transform time out of range using Interpolated.  Likely sensor data has come in before "
        "INS data. Using extrapolated or MostRecent may be better");
    return TransformManager::OutOfRange;
  }
  Pose const& earlier = read(before);
  Pose const& later = read(after);
  pose = manager.interpolateTransform(earlier, later, static_cast<float>(fraction));
  return TransformManager::Success;
}

}  // namespace ostrel::transform_detail
