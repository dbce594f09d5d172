/*
 * Runs a reader loop on the subscriber's own thread that takes PointCloud2 samples in batches,
 * decodes each into a PCL cloud and emits it to the connected receivers. Malformed messages are
 * logged and counted as dropped. Delivered clouds take their sequence number from the received
 * counter. The loop's callback captures this, and the destructor calls stop to end it.
 */
#include <ostrel/dds/cloud_subscriber.h>

#include <array>
#include <atomic>
#include <exception>
#include <optional>

#include <ostrel/otl/signal.h>

#include "entity.h"
#include "matched.h"
#include "point_cloud2_codec.h"
#include "qos.h"
#include "reader_loop.h"

namespace ostrel::dds {
namespace {

/// Samples taken from the reader per call.
constexpr std::size_t TAKE_BATCH = 8;

}  // namespace

struct CloudSubscriber::Impl {
  Endpoint reader;
  otl::Signal<modules::XYZIRCloudPtr> output;
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> dropped{0};
  // Optional so that the loop can be started in the constructor body, once the reader it waits on
  // exists.
  std::optional<ReaderLoop> loop;
};

CloudSubscriber::CloudSubscriber(Participant& participant, std::string const& rosTopic,
                                 CloudTopicOptions const& options)
    : LoggedComponent("CloudSubscriber"), impl_(std::make_unique<Impl>()) {
  impl_->reader = makeReader(participant.handle(), sensor_msgs_msg_dds__PointCloud2__desc, rosTopic,
                             cloudQos(options).get());
  impl_->loop.emplace(
      participant.handle(), std::vector<dds_entity_t>{impl_->reader.endpoint.get()},
      [this](dds_entity_t reader) {
        // Null sample pointers make dds_take lend its own buffers, which are given back at the end
        // of the call.
        std::array<void*, TAKE_BATCH> samples{};
        std::array<dds_sample_info_t, TAKE_BATCH> infos{};
        dds_return_t const count =
            dds_take(reader, samples.data(), infos.data(), TAKE_BATCH, TAKE_BATCH);
        // Stopping is checked between samples, so a stop requested mid-batch delivers no further
        // cloud. The remaining samples are still given back below.
        for (dds_return_t index = 0; index < count && !impl_->loop->stopping(); ++index) {
          // Samples without valid data carry only state information, not a cloud.
          if (!infos[index].valid_data) continue;
          auto const& message = *static_cast<PointCloud2Message const*>(samples[index]);
          DecodedCloud decoded = decodePointCloud2(message);
          if (!decoded.cloud) {
            ++impl_->dropped;
            getLogger().errorStream() << "dropped a malformed PointCloud2 of frame \""
                                      << (message.header.frame_id ? message.header.frame_id : "")
                                      << "\": " << decoded.error;
            continue;
          }
          // Post-increment numbers clouds from 0; a dropped message does not advance the count.
          decoded.cloud->header.seq = static_cast<std::uint32_t>(impl_->received++);
          // Catching here keeps one throwing receiver from ending the loop or skipping the rest of
          // the batch.
          try {
            impl_->output.emit(std::move(decoded.cloud));
          } catch (std::exception const& error) {
            getLogger().errorStream() << "a cloud receiver failed: " << error.what();
          } catch (...) {
            getLogger().errorStream() << "a cloud receiver failed";
          }
        }
        // Gives back the loan of all taken samples, the skipped and dropped ones included.
        if (count > 0) dds_return_loan(reader, samples.data(), count);
      });
}

CloudSubscriber::~CloudSubscriber() { stop(); }

otl::Connection CloudSubscriber::connect(
    std::function<void(modules::XYZIRCloudPtr)> const& receiver) {
  return impl_->output.connect(receiver);
}

void CloudSubscriber::stop() { impl_->loop->stop(); }

std::uint64_t CloudSubscriber::receivedCount() const { return impl_->received; }

std::uint64_t CloudSubscriber::droppedCount() const { return impl_->dropped; }

std::uint32_t CloudSubscriber::matchedPublishers() const {
  return matchedWriters(impl_->reader.endpoint.get());
}

}  // namespace ostrel::dds
