#pragma once

#include <dds/dds.h>

#include <stdexcept>
#include <string>

namespace ostrel::dds {

/// Owns one Cyclone entity and deletes it (with its children) when it goes.
class Entity {
 public:
  Entity() = default;
  explicit Entity(dds_entity_t handle) : handle_(handle) {}
  ~Entity() { reset(); }

  Entity(Entity&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
  Entity& operator=(Entity&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.handle_;
      other.handle_ = 0;
    }
    return *this;
  }
  Entity(Entity const&) = delete;
  Entity& operator=(Entity const&) = delete;

  dds_entity_t get() const { return handle_; }

  void reset() {
    if (handle_ > 0) dds_delete(handle_);
    handle_ = 0;
  }

 private:
  dds_entity_t handle_ = 0;
};

/// `handle` when it is a valid entity, otherwise throws with Cyclone's reason.
inline dds_entity_t checked(dds_entity_t handle, char const* what) {
  if (handle < 0) {
    throw std::runtime_error(std::string(what) + " failed: " + dds_strretcode(handle));
  }
  return handle;
}

/// Throws when a Cyclone call returned an error code.
inline void checkReturn(dds_return_t code, char const* what) {
  if (code < 0) {
    throw std::runtime_error(std::string(what) + " failed: " + dds_strretcode(code));
  }
}

/// A topic of `type` named after the ROS topic `rosTopic` ("/points" is
/// "rt/points"), and a reader or writer of it with `qos`.
struct Endpoint {
  Entity topic;
  Entity endpoint;
};

/// A writer of `rosTopic`.
/// @throws std::invalid_argument for an empty topic name.
/// @throws std::runtime_error when Cyclone refuses the topic or writer.
Endpoint makeWriter(dds_entity_t participant, dds_topic_descriptor_t const& type,
                    std::string const& rosTopic, dds_qos_t const* qos);

/// A reader of `rosTopic`.
/// @throws std::invalid_argument for an empty topic name.
/// @throws std::runtime_error when Cyclone refuses the topic or reader.
Endpoint makeReader(dds_entity_t participant, dds_topic_descriptor_t const& type,
                    std::string const& rosTopic, dds_qos_t const* qos);

}  // namespace ostrel::dds
