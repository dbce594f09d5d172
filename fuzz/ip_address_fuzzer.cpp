// Every text operation of ConvertIP on arbitrary text, with the properties
// its header documents checked on each result.

#include <ostrel/core/ip_address_formatter.h>

#include <boost/asio/ip/address.hpp>
#include <boost/system/system_error.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

using ostrel::fuzz::check;
using ostrel::ip_format::ConvertIP;

/// Reaches the IPv6 flag so that both of its settings are exercised.
struct FlagAccess : ConvertIP {
  using ConvertIP::v6_protocol_;
};

/// Runs a parsing operation: its result when `text` parses, and a
/// boost::system::system_error (and nothing else) when it does not.
template <typename Operation>
std::string parsing(Operation operation, std::string const& text, bool parses, char const* name) {
  try {
    std::string result = operation(text);
    check(parses, name);
    return result;
  } catch (boost::system::system_error const&) {
    check(!parses, name);
    return {};
  }
}

bool endsWith(std::string const& text, std::string const& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ostrel::fuzz::quietLogging();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const text(reinterpret_cast<char const*>(data), size);

  bool const v4 = ConvertIP::isIPv4(text);
  bool const v6 = ConvertIP::isIPv6(text);
  check(!(v4 && v6), "text is both IPv4 and IPv6");
  bool const parses = v4 || v6;

  // Splitting never parses: either the text has a recognised shape and the
  // halves join back to it, or the text comes back whole with no port.
  std::string const address = ConvertIP::splitIPaddressFromString(text);
  std::string const port = ConvertIP::splitPortFromString(text);
  check((address == text && port == "undefined") || address + ":" + port == text,
        "split halves do not join back to the text");

  for (bool const flag : {false, true}) {
    FlagAccess::v6_protocol_.store(flag);
    std::string const without = parsing(ConvertIP::toIPv6WithOutBrackets, text, parses,
                                        "toIPv6WithOutBrackets throws unless the text is invalid");
    std::string const with = parsing(ConvertIP::toIPv6WithBrackets, text, parses,
                                     "toIPv6WithBrackets throws unless the text is invalid");
    if (parses) {
      check(without == (v4 && flag ? "::ffff:" + text : text), "toIPv6WithOutBrackets result");
      std::string const bracketed = v6 ? "[" + text + "]" : flag ? "[::ffff:" + text + "]" : text;
      check(with == bracketed, "toIPv6WithBrackets result");
    }
  }
  FlagAccess::v6_protocol_.store(false);

  std::string const expanded = parsing(ConvertIP::unoptimizeIPv6Address, text, parses,
                                       "unoptimizeIPv6Address throws unless the text is invalid");
  std::string const reduced = parsing(ConvertIP::simplifyIPv4Address, text, parses,
                                      "simplifyIPv4Address throws unless the text is invalid");
  std::string const simplified =
      parsing(ConvertIP::simplifyIPAddressFormat, text, parses,
              "simplifyIPAddressFormat throws unless the text is invalid");
  if (!parses) {
    return 0;
  }

  if (v4) {
    check(expanded == text, "unoptimizeIPv6Address changed IPv4 text");
    check(reduced == text, "simplifyIPv4Address changed IPv4 text");
  } else {
    // The expansion is IPv6 text standing for the same address (zone kept).
    boost::system::error_code error;
    boost::asio::ip::address const before = boost::asio::ip::make_address(text);
    boost::asio::ip::address const after = boost::asio::ip::make_address(expanded, error);
    check(!error && after.is_v6(), "unoptimizeIPv6Address gave text that does not parse");
    check(after == before, "unoptimizeIPv6Address changed the address");
    // The IPv4 part of mapped text is the tail of the text.
    check(reduced == text || endsWith(text, ":" + reduced),
          "simplifyIPv4Address result is not the text or its last part");
  }
  check(simplified == ConvertIP::simplifyIPv4Address(expanded),
        "simplifyIPAddressFormat is not simplifyIPv4Address of the expansion");
  return 0;
}
