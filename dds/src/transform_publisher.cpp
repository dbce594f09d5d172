/*
 * Publishes tf transforms through two writers, one for the dynamic topic and one for the static
 * topic. A dynamic transform goes out alone. A static one is first merged into a map keyed by
 * child frame, and the whole map is sent as one message. Because the static QoS keeps only the
 * last sample, a reader that joins late still gets every static frame from that one message.
 */
#include <ostrel/dds/transform_publisher.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include <ostrel/dds/topic_names.h>

#include "entity.h"
#include "matched.h"
#include "qos.h"
#include "transform_message.h"

namespace ostrel::dds {
namespace {

/// A writer of TFMessage on one topic.
struct TransformWriter {
  TransformWriter(dds_entity_t participant, char const* rosTopic, dds_qos_t const* qos)
      : writer(makeWriter(participant, tf2_msgs_msg_dds__TFMessage__desc, rosTopic, qos)) {}

  // The message borrows both the records' strings and the local vector, so it must be written
  // before either goes away; _release false stops the message from freeing them.
  void write(std::vector<TransformRecord const*> const& records) const {
    std::vector<geometry_msgs_msg_dds__TransformStamped_> transforms;
    transforms.reserve(records.size());
    for (TransformRecord const* record : records) transforms.push_back(toMessage(*record));
    tf2_msgs_msg_dds__TFMessage_ message{};
    message.transforms._length = message.transforms._maximum =
        static_cast<std::uint32_t>(transforms.size());
    message.transforms._buffer = transforms.data();
    message.transforms._release = false;
    checkReturn(dds_write(writer.endpoint.get(), &message), "publishing a transform");
  }

  Endpoint writer;
};

}  // namespace

struct TransformPublisher::Impl {
  Impl(dds_entity_t participant)
      : dynamic(participant, TF_TOPIC, transformQos().get()),
        fixed(participant, TF_STATIC_TOPIC, staticTransformQos().get()) {}

  TransformWriter dynamic;
  TransformWriter fixed;
  std::mutex static_mutex;
  /// The newest static transform per child frame.
  std::map<std::string, TransformRecord> statics;
};

TransformPublisher::TransformPublisher(Participant& participant)
    : impl_(std::make_unique<Impl>(participant.handle())) {}

TransformPublisher::~TransformPublisher() = default;

void TransformPublisher::publish(std::string const& parent, std::string const& child,
                                 Pose const& pose, std::int64_t timeNs) {
  TransformRecord const record{parent, child, pose, timeNs};
  // The record lives until write returns, which is as long as the borrowed message needs it.
  impl_->dynamic.write({&record});
}

void TransformPublisher::publishStatic(std::string const& parent, std::string const& child,
                                       Pose const& pose, std::int64_t timeNs) {
  // The lock covers both the map update and the write, so two calls cannot send their snapshots
  // out of order.
  std::lock_guard<std::mutex> lock(impl_->static_mutex);
  // A later call for the same child replaces the earlier transform, even when its parent differs.
  impl_->statics[child] = TransformRecord{parent, child, pose, timeNs};
  std::vector<TransformRecord const*> records;
  for (auto const& [name, record] : impl_->statics) records.push_back(&record);
  impl_->fixed.write(records);
}

// Returns the smaller of the two writers' match counts, so waiting for n subscribers waits until
// each topic has at least n.
std::uint32_t TransformPublisher::matchedSubscribers() const {
  return std::min(matchedReaders(impl_->dynamic.writer.endpoint.get()),
                  matchedReaders(impl_->fixed.writer.endpoint.get()));
}

}  // namespace ostrel::dds
