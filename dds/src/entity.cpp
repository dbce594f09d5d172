/*
 * Creates a topic on the participant and then a writer or reader of it, turning Cyclone's negative
 * return codes into exceptions through checked. Both entities are owned by the returned Endpoint.
 * If creating the writer or reader throws, the local result unwinds and deletes the topic already
 * made.
 */
#include "entity.h"

#include <ostrel/dds/topic_names.h>

namespace ostrel::dds {
namespace {

Entity makeTopic(dds_entity_t participant, dds_topic_descriptor_t const& type,
                 std::string const& rosTopic) {
  // ddsTopicName throws invalid_argument for an empty name before Cyclone is called. The null QoS
  // and listener take Cyclone's defaults.
  return Entity(checked(
      dds_create_topic(participant, &type, ddsTopicName(rosTopic).c_str(), nullptr, nullptr),
      "creating a topic"));
}

}  // namespace

Endpoint makeWriter(dds_entity_t participant, dds_topic_descriptor_t const& type,
                    std::string const& rosTopic, dds_qos_t const* qos) {
  Endpoint result;
  // The topic comes first because the writer is created on its handle.
  result.topic = makeTopic(participant, type, rosTopic);
  result.endpoint = Entity(checked(dds_create_writer(participant, result.topic.get(), qos, nullptr),
                                   "creating a writer"));
  return result;
}

Endpoint makeReader(dds_entity_t participant, dds_topic_descriptor_t const& type,
                    std::string const& rosTopic, dds_qos_t const* qos) {
  Endpoint result;
  // The topic comes first because the reader is created on its handle.
  result.topic = makeTopic(participant, type, rosTopic);
  result.endpoint = Entity(checked(dds_create_reader(participant, result.topic.get(), qos, nullptr),
                                   "creating a reader"));
  return result;
}

}  // namespace ostrel::dds
