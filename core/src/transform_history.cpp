#include <ostrel/core/transform_manager.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

#include <ostrel/logging/log_level.h>

#include "pose_choice.h"
#include "transform_history.h"

namespace ostrel {

namespace transform_detail {

RecordedEntry recordPose(PoseHistory& history, Pose const& pose, std::int64_t time) {
  double const key = static_cast<double>(time);
  // Entries mostly arrive in time order: a key beyond the newest needs no search.
  auto slot = history.empty() || std::prev(history.end())->first < key ? history.end()
                                                                       : history.lower_bound(key);
  bool const added = slot == history.end() || slot->first != key;
  if (added) {
    if (history.size() >= 2 && key > history.begin()->first + TransformManager::HISTORY_WINDOW) {
      // The oldest entry would be trimmed right after this insertion: its
      // node takes the new entry, so a full window allocates nothing.
      auto node = history.extract(history.begin());
      node.key() = key;
      slot = history.insert(slot, std::move(node));
    } else {
      slot = history.emplace_hint(slot, key, Pose());
    }
  }
  Pose& entry = slot->second;
  entry = pose;
  if (time != 0) {
    entry.timestamp = time;
  }
  // Measured from the key just recorded, not the newest key: a late entry
  // trims nothing that a newer entry would keep.
  while (history.size() > 2 && key > history.begin()->first + TransformManager::HISTORY_WINDOW) {
    history.erase(history.begin());
  }
  return {slot, added};
}

std::int64_t truncateToInt64(double value) {
  // 2^63 is exactly representable; every double below it truncates into range.
  constexpr double LIMIT = 9223372036854775808.0;
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= LIMIT) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (value <= -LIMIT) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(value);
}

}  // namespace transform_detail

namespace {

using transform_detail::truncateToInt64;

/// before + (after − before)·fraction, the step formed in double precision so
/// that nanosecond stamps of current dates (about 1.7e18) stay exact to a unit.
std::int64_t blendTimestamps(std::int64_t before, std::int64_t after, float fraction) {
  std::int64_t difference = 0;
  double step = 0.0;
  if (__builtin_sub_overflow(after, before, &difference)) {
    step = (static_cast<double>(after) - static_cast<double>(before)) * fraction;
  } else {
    step = static_cast<double>(difference) * fraction;
  }
  std::int64_t result = 0;
  if (__builtin_add_overflow(before, truncateToInt64(step), &result)) {
    return step > 0 ? std::numeric_limits<std::int64_t>::max()
                    : std::numeric_limits<std::int64_t>::min();
  }
  return result;
}

}  // namespace

int TransformManager::getTransformFromPoseMap(std::map<double, Pose> const& poses, long time,
                                              InterpolationMethod method, Pose& pose) const {
  return transform_detail::chooseFrom(
      *this, poses, time, method, pose,
      [](std::map<double, Pose>::const_iterator entry) -> Pose const& { return entry->second; });
}

Pose TransformManager::interpolateTransform(Pose const& before, Pose const& after,
                                            float fraction) const {
  Pose blended;
  blended.position = before.position * (1.0f - fraction) + after.position * fraction;
  // Eigen's slerp takes the shorter arc and falls back to linear weights when
  // the two orientations are (anti)parallel; it does not normalise.
  blended.orientation = before.orientation.slerp(fraction, after.orientation);
  blended.timestamp = blendTimestamps(before.timestamp, after.timestamp, fraction);
  return blended;
}

}  // namespace ostrel
