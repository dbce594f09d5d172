#pragma once

#include <dds/dds.h>

#include <memory>

#include <ostrel/dds/cloud_topic_options.h>

namespace ostrel::dds {

/// A Cyclone QoS object, freed when the pointer goes.
using QosPtr = std::unique_ptr<dds_qos_t, void (*)(dds_qos_t*)>;

/// Clouds: best effort or reliable as asked, keep last `depth`, volatile.
QosPtr cloudQos(CloudTopicOptions const& options);
/// `/tf`: reliable, keep last 100, volatile.
QosPtr transformQos();
/// `/tf_static`: reliable, transient local, keep last 1.
QosPtr staticTransformQos();

}  // namespace ostrel::dds
