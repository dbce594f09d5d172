#include <ostrel/dds/participant.h>

#include <dds/dds.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "entity.h"

namespace ostrel::dds {
namespace {

/// Cyclone's configuration from the environment, followed by a fragment that
/// selects `networkInterface`; later fragments win.
std::string configurationFor(std::string const& networkInterface) {
  std::string configuration;
  if (char const* uri = std::getenv("CYCLONEDDS_URI"); uri != nullptr && *uri != '\0') {
    configuration = std::string(uri) + ",";
  }
  configuration += "<CycloneDDS><Domain><General><Interfaces><NetworkInterface name=\"" +
                   networkInterface + "\"/></Interfaces></General></Domain></CycloneDDS>";
  return configuration;
}

}  // namespace

Participant::Participant(std::uint32_t domain, std::string const& networkInterface)
    : domain_(domain) {
  if (domain == DDS_DOMAIN_DEFAULT) throw std::runtime_error("invalid DDS domain id");
  if (!networkInterface.empty()) {
    if (networkInterface.find_first_of("<>\"&") != std::string::npos) {
      throw std::runtime_error("invalid network interface name \"" + networkInterface + "\"");
    }
    dds_entity_t const created =
        dds_create_domain(domain, configurationFor(networkInterface).c_str());
    // An existing domain keeps the configuration it was made with. A domain
    // made here stays for the life of the process: deleting it would delete
    // the participants that other owners made in it since.
    if (created < 0 && created != DDS_RETCODE_PRECONDITION_NOT_MET) {
      checked(created, "creating the DDS domain");
    }
  }
  handle_ =
      checked(dds_create_participant(domain, nullptr, nullptr), "creating the DDS participant");
}

Participant::~Participant() { dds_delete(handle_); }

}  // namespace ostrel::dds
