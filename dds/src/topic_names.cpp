/*
 * Maps a ROS topic to its DDS name by dropping one leading slash and adding "rt/", so /tf becomes
 * rt/tf; an empty name or a lone slash is refused.
 */
#include <ostrel/dds/topic_names.h>

#include <stdexcept>

namespace ostrel::dds {

std::string ddsTopicName(std::string const& rosTopic) {
  std::string const name =
      !rosTopic.empty() && rosTopic.front() == '/' ? rosTopic.substr(1) : rosTopic;
  if (name.empty()) throw std::invalid_argument("a ROS topic name must not be empty");
  return "rt/" + name;
}

}  // namespace ostrel::dds
