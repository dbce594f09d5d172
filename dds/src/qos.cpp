/*
 * Builds the Cyclone QoS objects for the cloud and tf topics through one helper. The three
 * profiles differ only in reliability, history depth and durability, and each result owns its
 * dds_qos_t.
 */
#include "qos.h"

#include <algorithm>

namespace ostrel::dds {
namespace {

/// How long a reliable writer may block when readers fall behind.
constexpr dds_duration_t MAX_BLOCKING = DDS_SECS(1);

QosPtr makeQos(bool reliable, std::int32_t depth, dds_durability_kind_t durability) {
  QosPtr qos(dds_create_qos(), dds_delete_qos);
  dds_qset_reliability(qos.get(), reliable ? DDS_RELIABILITY_RELIABLE : DDS_RELIABILITY_BEST_EFFORT,
                       MAX_BLOCKING);
  // A depth below 1 is raised to 1, so a depth of 0 keeps the last sample.
  dds_qset_history(qos.get(), DDS_HISTORY_KEEP_LAST, std::max(depth, 1));
  dds_qset_durability(qos.get(), durability);
  return qos;
}

}  // namespace

QosPtr cloudQos(CloudTopicOptions const& options) {
  return makeQos(options.reliable, options.depth, DDS_DURABILITY_VOLATILE);
}

QosPtr transformQos() { return makeQos(true, 100, DDS_DURABILITY_VOLATILE); }

QosPtr staticTransformQos() { return makeQos(true, 1, DDS_DURABILITY_TRANSIENT_LOCAL); }

}  // namespace ostrel::dds
