// A flat index beside each edge history of the transform manager: the keys
// in order, each with the entry it names, so that a lookup searches a few
// cache lines instead of a tree; and, per entry, whether it still holds the
// pose of the opposite direction.
//
// Each transform is stored for both directions, the way back as the inverse
// pose. The inverse costs a polar decomposition, and a pose source writing at
// a high rate is read far less often, so the way back first stores the pose
// as given and a lookup replaces it by its `toInversePose()` when it first
// reads the entry. The stored value is the one inverting at once would give:
// the inverse depends on the pose alone.
#pragma once

#include <cstdint>

#include <boost/circular_buffer.hpp>

#include <ostrel/core/pose.h>
#include <ostrel/core/transform_manager.h>

#include "transform_history.h"

namespace ostrel::transform_detail {

class HistoryIndex {
 public:
  /// One entry of the history.
  struct Slot {
    /// The entry's key.
    double first;
    PoseHistory::iterator entry;
    /// The entry holds the pose of the opposite direction, not inverted yet.
    bool uninverted;
  };
  using Slots = boost::circular_buffer<Slot>;
  using iterator = Slots::iterator;

  /// The index of `history`, whose entries are all inverted.
  explicit HistoryIndex(PoseHistory& history);

  bool empty() const { return slots_.empty(); }
  Slots::size_type size() const { return slots_.size(); }
  iterator begin() { return slots_.begin(); }
  iterator end() { return slots_.end(); }
  /// The first slot with a key above `key`.
  iterator upper_bound(double key);

  /// `recordPose` into `history`, which this indexes, keeping the index in
  /// step. `opposite` marks a pose recorded for the other direction. Either
  /// both change or, when growing the index fails, neither.
  void record(PoseHistory& history, Pose const& pose, std::int64_t time, bool opposite);

  /// The pose of the entry at `slot`, inverted first if it was not yet.
  static Pose const& read(iterator slot);

  /// Inverts every entry that was not inverted yet.
  void invertAll();

 private:
  Slots slots_;
};

/// One direction of a pair of joined frames: its history and that history's
/// index.
struct DirectedHistory {
  PoseHistory* poses = nullptr;
  HistoryIndex* index = nullptr;
};

/// Records `pose` into the direction it was given for.
inline void recordGiven(DirectedHistory const& side, Pose const& pose, std::int64_t time) {
  side.index->record(*side.poses, pose, time, false);
}

/// Records `pose` into the opposite direction of the one it was given for.
inline void recordOpposite(DirectedHistory const& side, Pose const& pose, std::int64_t time) {
  side.index->record(*side.poses, pose, time, true);
}

/// `TransformManager::getTransformFromPoseMap` on the history of `side`,
/// through its index.
int choosePose(TransformManager const& manager, DirectedHistory const& side, long time,
               TransformManager::InterpolationMethod method, Pose& pose);

}  // namespace ostrel::transform_detail
