#pragma once

#include <cstdint>
#include <string>

#include <ostrel/dds/export.h>

namespace ostrel::dds {

/// One DDS domain participant: the kit's processes and ROS 2 nodes meet in a
/// domain, identified by its id (ROS 2 uses 0 unless told otherwise).
///
/// Cyclone DDS reads its configuration from the environment variable
/// `CYCLONEDDS_URI` as usual (interfaces, ports, discovery peers, shared
/// memory). Naming an interface adds a fragment that selects it after that
/// configuration; this takes effect only when the participant is the first of
/// its domain in the process, since Cyclone configures a domain once, and the
/// domain then keeps that configuration for the life of the process.
///
/// Publishers, subscribers and listeners made on a participant must be
/// destroyed before it.
class OSTREL_DDS_EXPORT Participant {
 public:
  /// ROS 2's default domain.
  static constexpr std::uint32_t DEFAULT_DOMAIN = 0;

  /// Joins `domain`, limited to `networkInterface` when it is not empty.
  /// @throws std::runtime_error when Cyclone refuses the domain or the
  ///         configuration.
  explicit Participant(std::uint32_t domain = DEFAULT_DOMAIN,
                       std::string const& networkInterface = {});
  ~Participant();

  Participant(Participant const&) = delete;
  Participant& operator=(Participant const&) = delete;

  std::uint32_t domain() const { return domain_; }

  /// Cyclone's handle of the participant, for entities made on it.
  std::int32_t handle() const { return handle_; }

 private:
  std::uint32_t domain_;
  std::int32_t handle_ = 0;
};

}  // namespace ostrel::dds
