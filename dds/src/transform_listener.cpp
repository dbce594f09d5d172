/*
 * Receives tf and static tf messages and stores each transform in a TransformManager. Impl owns
 * one reader per topic. The constructor then starts a ReaderLoop over both readers, whose handler
 * calls take on the loop thread, and take passes each valid sample to store. Errors are logged per
 * call to take, so a failing transform does not end the loop.
 */
#include <ostrel/dds/transform_listener.h>

#include <array>
#include <atomic>
#include <optional>

#include <ostrel/dds/topic_names.h>

#include "entity.h"
#include "qos.h"
#include "reader_loop.h"
#include "transform_message.h"

namespace ostrel::dds {
namespace {

constexpr std::size_t TAKE_BATCH = 16;

}  // namespace

struct TransformListener::Impl {
  Impl(dds_entity_t participant, TransformManager& transforms)
      : manager(transforms),
        dynamic(makeReader(participant, tf2_msgs_msg_dds__TFMessage__desc, TF_TOPIC,
                           transformQos().get())),
        fixed(makeReader(participant, tf2_msgs_msg_dds__TFMessage__desc, TF_STATIC_TOPIC,
                         staticTransformQos().get())) {}

  /// Hands every transform of the samples waiting on `reader` to the manager.
  void take(dds_entity_t reader) {
    // Static transforms are told apart only by the reader that delivered them.
    bool const isStatic = reader == fixed.endpoint.get();
    std::array<void*, TAKE_BATCH> samples{};
    std::array<dds_sample_info_t, TAKE_BATCH> infos{};
    // Takes at most TAKE_BATCH samples per call; samples still unread keep the read condition
    // triggered, so the loop calls take again for them.
    dds_return_t const count =
        dds_take(reader, samples.data(), infos.data(), TAKE_BATCH, TAKE_BATCH);
    // The loan is returned even when store throws, so the taken samples are always handed back
    // before the error goes on.
    try {
      for (dds_return_t index = 0; index < count; ++index) {
        if (infos[index].valid_data) {
          store(*static_cast<tf2_msgs_msg_dds__TFMessage_ const*>(samples[index]), isStatic);
        }
      }
    } catch (...) {
      dds_return_loan(reader, samples.data(), count);
      throw;
    }
    if (count > 0) dds_return_loan(reader, samples.data(), count);
  }

  void store(tf2_msgs_msg_dds__TFMessage_ const& message, bool isStatic) {
    for (std::uint32_t item = 0; item < message.transforms._length; ++item) {
      TransformRecord record = fromMessage(message.transforms._buffer[item]);
      // Static transforms are stored with time 0, whatever their stamp.
      std::int64_t const time = isStatic ? 0 : record.timeNs;
      record.pose.timestamp = time;
      manager.setTransform(record.child, record.parent, record.pose, static_cast<long>(time));
      ++received;
    }
  }

  TransformManager& manager;
  Endpoint dynamic;
  Endpoint fixed;
  std::atomic<std::uint64_t> received{0};
  // Optional so the loop can be built after Impl exists, since its handler reaches the readers
  // through impl_.
  std::optional<ReaderLoop> loop;
};

TransformListener::TransformListener(Participant& participant, TransformManager& manager)
    : LoggedComponent("TransformListener"),
      impl_(std::make_unique<Impl>(participant.handle(), manager)) {
  impl_->loop.emplace(
      participant.handle(),
      std::vector<dds_entity_t>{impl_->dynamic.endpoint.get(), impl_->fixed.endpoint.get()},
      [this](dds_entity_t reader) {
        try {
          impl_->take(reader);
        } catch (std::exception const& error) {
          getLogger().errorStream() << "a received transform was not stored: " << error.what();
        }
      });
}

// Stops and joins the loop before Impl and its readers are destroyed, so no handler can still be
// running on them.
TransformListener::~TransformListener() { impl_->loop->stop(); }

std::uint64_t TransformListener::receivedCount() const { return impl_->received; }

}  // namespace ostrel::dds
