/*
 * Keeps a sorted buffer of slots beside a pose history, each slot holding an entry's key, its map
 * iterator and whether the entry still holds the other direction's raw pose. record writes through
 * recordPose, then brings the slots back into step by dropping those the history trimmed, adding
 * one for a new key or refreshing the flag of an overwritten one. read inverts a flagged entry in
 * place on first use, and choosePose runs the shared lookup rules over the slots, so only chosen
 * entries get inverted.
 */
#include "history_index.h"

#include <algorithm>
#include <cstddef>

#include "pose_choice.h"

namespace ostrel::transform_detail {

namespace {

bool keyBelow(HistoryIndex::Slot const& slot, double key) { return slot.first < key; }
bool keyAbove(double key, HistoryIndex::Slot const& slot) { return key < slot.first; }

}  // namespace

// Capacity equals the history's size, so the buffer starts full and the first record grows it; an
// empty history gives capacity 0, which record raises to 16.
HistoryIndex::HistoryIndex(PoseHistory& history) : slots_(history.size()) {
  for (auto entry = history.begin(); entry != history.end(); ++entry) {
    slots_.push_back(Slot{entry->first, entry, false});
  }
}

HistoryIndex::iterator HistoryIndex::upper_bound(double key) {
  return std::upper_bound(slots_.begin(), slots_.end(), key, keyAbove);
}

void HistoryIndex::record(PoseHistory& history, Pose const& pose, std::int64_t time,
                          bool opposite) {
  // Room for one more slot is made first, the only step that can fail here
  // after which the history could change; the slot moves below allocate nothing.
  if (slots_.full()) {
    slots_.set_capacity(std::max<std::size_t>(16, 2 * slots_.capacity()));
  }
  RecordedEntry const recorded = recordPose(history, pose, time);
  double const key = recorded.entry->first;
  // The history drops only its oldest entries.
  double const oldest = history.begin()->first;
  // recordPose may reuse the oldest node for the new key, so the front slot can name a node now
  // under another key; that slot's key lies below the new oldest, and it is dropped here.
  while (!slots_.empty() && slots_.front().first < oldest) {
    slots_.pop_front();
  }
  if (recorded.added) {
    Slot const slot{key, recorded.entry, opposite};
    if (slots_.empty() || slots_.back().first < key) {
      slots_.push_back(slot);
    } else {
      slots_.insert(std::lower_bound(slots_.begin(), slots_.end(), key, keyBelow), slot);
    }
  } else {
    auto const slot = slots_.back().first == key
                          ? std::prev(slots_.end())
                          : std::lower_bound(slots_.begin(), slots_.end(), key, keyBelow);
    slot->uninverted = opposite;
  }
}

Pose const& HistoryIndex::read(iterator slot) {
  Pose& pose = slot->entry->second;
  if (slot->uninverted) {
    pose = pose.toInversePose();
    slot->uninverted = false;
  }
  return pose;
}

void HistoryIndex::invertAll() {
  for (auto slot = slots_.begin(); slot != slots_.end(); ++slot) {
    read(slot);
  }
}

int choosePose(TransformManager const& manager, DirectedHistory const& side, long time,
               TransformManager::InterpolationMethod method, Pose& pose) {
  return chooseFrom(manager, *side.index, time, method, pose, HistoryIndex::read);
}

}  // namespace ostrel::transform_detail
