#pragma once

#include <cstdint>
#include <memory>

#include <ostrel/core/transform_manager.h>
#include <ostrel/dds/export.h>
#include <ostrel/dds/participant.h>
#include <ostrel/logging/logged_component.h>

namespace ostrel::dds {

/// Feeds every transform received on `/tf` and `/tf_static` into a
/// transform manager, on the listener's own thread.
///
/// Direction: on the wire a transform is the placement of `child_frame_id` in
/// `header.frame_id` (it maps child coordinates into the parent frame). The
/// manager's `setTransform(from, to, pose)` takes the pose that maps `from`
/// coordinates into `to`, so a received transform becomes
/// `setTransform(child, parent, pose, time)`, and `getTransform(child,
/// parent)` gives it back. Transforms from `/tf` keep their stamp in
/// nanoseconds; those from `/tf_static` go in at time 0 (static). A
/// transform the manager refuses (it would close a loop) is logged there.
/// Messages go to the logger "TransformListener".
class OSTREL_DDS_EXPORT TransformListener : public LoggedComponent {
 public:
  /// Starts listening; `manager` must outlive the listener.
  /// @throws std::runtime_error when Cyclone refuses a topic or reader.
  TransformListener(Participant& participant, TransformManager& manager);
  /// Stops the thread.
  ~TransformListener() override;

  TransformListener(TransformListener const&) = delete;
  TransformListener& operator=(TransformListener const&) = delete;

  /// Transforms handed to the manager so far.
  std::uint64_t receivedCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::dds
