/*
 * Writes PCL clouds of PCL_PointXYZIR to one Cyclone writer made in the constructor. Each publish
 * wraps the cloud in a PointCloud2 message, writes it, and counts the writes that succeed in an
 * atomic, so threads can publish and read the count at once. The pointer and sensor-cloud
 * overloads both end in the PCL overload.
 */
#include <ostrel/dds/cloud_publisher.h>

#include <atomic>
#include <thread>

#include <ostrel/pcl/conversions.h>

#include "entity.h"
#include "matched.h"
#include "point_cloud2_codec.h"
#include "qos.h"

namespace ostrel::dds {

struct CloudPublisher::Impl {
  Endpoint writer;
  std::atomic<std::uint64_t> published{0};
};

CloudPublisher::CloudPublisher(Participant& participant, std::string const& rosTopic,
                               CloudTopicOptions const& options)
    : LoggedComponent("CloudPublisher"), impl_(std::make_unique<Impl>()) {
  impl_->writer = makeWriter(participant.handle(), sensor_msgs_msg_dds__PointCloud2__desc, rosTopic,
                             cloudQos(options).get());
}

CloudPublisher::~CloudPublisher() = default;

bool CloudPublisher::publish(pcl::PointCloud<modules::PCL_PointXYZIR> const& cloud) {
  // The message is a local of this call and must not outlive `cloud`.
  BorrowedPointCloud2 const message(cloud);
  dds_return_t const result = dds_write(impl_->writer.endpoint.get(), &message.message());
  if (result < 0) {
    getLogger().errorStream() << "cloud of frame \"" << cloud.header.frame_id
                              << "\" not published: " << dds_strretcode(result);
    return false;
  }
  // Counted only after a successful write, so refused clouds never show in publishedCount.
  ++impl_->published;
  return true;
}

bool CloudPublisher::publish(modules::XYZIRCloudPtr const& cloud) {
  // A null pointer counts as success, so it logs nothing and returns true.
  return cloud ? publish(*cloud) : true;
}

bool CloudPublisher::publish(otl::XYZICloud const& cloud) {
  // toPcl throws for a malformed sensor cloud before anything reaches the writer.
  return publish(*modules::toPcl(cloud));
}

std::uint32_t CloudPublisher::matchedSubscribers() const {
  return matchedReaders(impl_->writer.endpoint.get());
}

bool CloudPublisher::waitForSubscribers(std::uint32_t count,
                                        std::chrono::milliseconds timeout) const {
  return waitForMatches([this] { return matchedSubscribers(); }, count, timeout);
}

std::uint64_t CloudPublisher::publishedCount() const { return impl_->published; }

}  // namespace ostrel::dds
