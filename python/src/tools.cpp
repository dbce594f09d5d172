// Sequence check, IP address operations, newline delimiting and settings
// conversion.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <boost/system/system_error.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <ostrel/core/ip_address_formatter.h>
#include <ostrel/core/sequence_check.h>
#include <ostrel/string_converter/string_converter.h>

#include "bindings.h"
#include "conversion_run.h"
#include "errors.h"

namespace py = pybind11;

namespace ostrel::python {

namespace {

using core::SequenceCheck;
using ip_format::ConvertIP;

// Registers SequenceCheck with its nested Result enum. Each Python object wraps its own C++
// instance, so the last accepted number and the running missing total belong to that object:
// check() updates them, reset() clears them, and discarded(), previous() and missing_total() only
// read them.
void bindSequenceCheck(py::module_& module) {
  py::class_<SequenceCheck> cls(
      module, "SequenceCheck",
      "Classifies the sequence numbers of one stream as in order, after a gap, repeated or "
      "stepping backwards, and counts the numbers that went missing. Numbers are unsigned "
      "64-bit.");
  // The enum is created under cls, so Python sees it as SequenceCheck.Result. It is registered
  // before the methods so that the generated signatures of check and result_text show the Python
  // name instead of the C++ type.
  py::enum_<SequenceCheck::Result>(cls, "Result", "What `check` found.")
      .value("OK", SequenceCheck::OK)
      .value("MISSING_DATA", SequenceCheck::MISSING_DATA)
      .value("DUPLICATE", SequenceCheck::DUPLICATE)
      .value("OUT_OF_ORDER", SequenceCheck::OUT_OF_ORDER);
  // The default constructor starts with no number seen, so the first check() call is OK whatever
  // its value.
  cls.def(py::init<>())
      .def("check", &SequenceCheck::check, py::arg("sequence"),
           "Classifies `sequence`: the first number is OK; a repeat of the last accepted number "
           "is DUPLICATE and a smaller one OUT_OF_ORDER (neither changes anything); a larger one "
           "is accepted, OK when it follows directly and MISSING_DATA after a gap.")
      .def("reset", &SequenceCheck::reset, "Forgets every number seen.")
      .def("discarded", &SequenceCheck::discarded,
           "Numbers skipped by the last forward step (current − previous − 1, wrapping).")
      .def("previous", &SequenceCheck::previous, "The accepted number before the last one.")
      .def("missing_total", &SequenceCheck::missingTotal,
           "Numbers skipped by all gaps since construction or reset().")
      .def_static(
          "result_text",
          [](SequenceCheck::Result result) {
            // at() throws std::out_of_range for a result that is not in the map, and pybind11
            // raises that as IndexError. operator[] would instead need a mutable map and would
            // insert an empty entry.
            return SequenceCheck::map_result_to_string_.at(result);
          },
          py::arg("result"), "The text of a result: \"OK\", \"Missing data\", ...");
}

/// An address operation that parses its input, raising ValueError with the
/// parser's message when the text is not an address.
template <std::string (*Operation)(std::string const&)>
std::string parsing(std::string const& address) {
  // Only boost::system::system_error is caught and turned into ValueError. Any other exception
  // from Operation passes through unchanged to pybind11's default translation.
  try {
    return Operation(address);
  } catch (boost::system::system_error const& error) {
    // The message names the input and appends the parser's own text. For example, "1.2.3" raises
    // ValueError("not an IP address: '1.2.3' (…)").
    throw py::value_error("not an IP address: '" + address + "' (" + error.what() + ")");
  }
}

// Registers the address functions in the "ip" submodule. Those that parse their input go through
// parsing<>, so bad text raises ValueError. The is_* and split_* functions are bound directly and
// keep the C++ behaviour. set_v6_protocol is a static call on ConvertIP, so its effect on the
// to_ipv6_* rewriting is shared by every caller in the process.
void bindIp(py::module_& module) {
  py::module_ ip = module.def_submodule(
      "ip", "IP address text: classification, IPv4-mapped rewriting, expansion and splitting.");
  // is_ipv4 and is_ipv6 are bound without the parsing wrapper, so they return a bool rather than
  // raising for text that is not an address.
  ip.def("is_ipv4", &ConvertIP::isIPv4, py::arg("address"),
         "True when `address` parses as an IPv4 address.");
  ip.def("is_ipv6", &ConvertIP::isIPv6, py::arg("address"),
         "True when `address` parses as an IPv6 address.");
  // Each &parsing<&ConvertIP::…> instantiates a separate wrapper function. The target must match
  // std::string(*)(std::string const&) exactly, or the template argument does not compile.
  ip.def("to_ipv6_without_brackets", &parsing<&ConvertIP::toIPv6WithOutBrackets>,
         py::arg("address"),
         "\"::ffff:\" + address for IPv4 text once set_v6_protocol() found IPv6 support, "
         "otherwise the address unchanged. Raises ValueError when it does not parse.");
  ip.def("to_ipv6_with_brackets", &parsing<&ConvertIP::toIPv6WithBrackets>, py::arg("address"),
         "\"[\" + address + \"]\" for IPv6 text; \"[::ffff:\" + address + \"]\" for IPv4 text "
         "once IPv6 support was found, otherwise unchanged. Raises ValueError when it does not "
         "parse.");
  ip.def("unoptimize_ipv6_address", &parsing<&ConvertIP::unoptimizeIPv6Address>, py::arg("address"),
         "Compressed IPv6 text expanded to eight four-digit groups (the last as written). "
         "Raises ValueError when it does not parse.");
  ip.def("simplify_ipv4_address", &parsing<&ConvertIP::simplifyIPv4Address>, py::arg("address"),
         "The IPv4 part of \"::ffff:a.b.c.d\" text; other addresses unchanged. Raises "
         "ValueError when it does not parse.");
  ip.def("simplify_ip_address_format", &parsing<&ConvertIP::simplifyIPAddressFormat>,
         py::arg("address"),
         "simplify_ipv4_address(unoptimize_ipv6_address(address)). Raises ValueError when it "
         "does not parse.");
  // The split functions are bound without parsing<>, so text that is not an address gives back a
  // value instead of raising.
  ip.def("split_ip_address_from_string", &ConvertIP::splitIPaddressFromString, py::arg("text"),
         "The address half of address-colon-port text, or the text unchanged.");
  ip.def("split_port_from_string", &ConvertIP::splitPortFromString, py::arg("text"),
         "The port half of address-colon-port text, or \"undefined\".");
  ip.def(
      "set_v6_protocol",
      []() {
        // setV6Protocol reports failure through its bool result and fills `error` with the reason.
        // That reason becomes the OSError text.
        std::string error;
        bool const done = ConvertIP::setV6Protocol(error);
        if (!done) {
          // pybind11 has no ready-made OSError type, so the Python error is set directly.
          // error_already_set then tells pybind11 to re-raise the pending exception as is.
          PyErr_SetString(PyExc_OSError, error.c_str());
          throw py::error_already_set();
        }
      },
      "Probes IPv6 support with a local socket (nothing is bound or connected) and switches "
      "the IPv4-to-IPv6 rewriting on when it is there. Raises OSError when no socket opens.");
}

/// `newlineDelimit` for text and for bytes, giving back the type it got.
py::object newlineDelimit(py::object const& text) {
  // bytes is tested first and returned as bytes, with its raw content passed through. str is cast
  // to a UTF-8 std::string for the C++ call and decoded back into str.
  if (py::isinstance<py::bytes>(text)) {
    return py::bytes(string_converter::newlineDelimit(text.cast<std::string>()));
  }
  if (py::isinstance<py::str>(text)) {
    return py::str(string_converter::newlineDelimit(text.cast<std::string>()));
  }
  // Any other type raises TypeError naming the type. For example, newline_delimit(5) reports "text
  // must be str or bytes, got int".
  throw py::type_error("text must be str or bytes, got " +
                       py::str(py::type::of(text).attr("__name__")).cast<std::string>());
}

// Builds the same argument vector as the settings-converter command line and runs the converter
// in-process, collecting its output in streams instead of the console.
void convertSettings(std::string const& output, std::string const& templateFile,
                     std::optional<std::string> const& halcett,
                     std::optional<std::string> const& pellam, py::object const& lidars,
                     std::optional<std::string> const& worldLidar) {
  // arguments[0] stands in for argv[0], the program name. The template and output flags are always
  // passed, and each optional flag pair is appended only when its value was given.
  std::vector<std::string> arguments{"settings-converter", "--tarvio-template", templateFile,
                                     "--output-file", output};
  if (halcett) arguments.insert(arguments.end(), {"--halcett-settings", *halcett});
  if (pellam) arguments.insert(arguments.end(), {"--pellam-calibration-file", *pellam});
  // lidars is taken as py::object because pybind11 refuses to cast a str to a list of strings. A
  // str is therefore checked first and passed verbatim; anything else is cast to a list of str and
  // joined with commas, so ["front", "rear"] gives "front,rear" and [] gives "".
  if (!lidars.is_none()) {
    // A list of names, or the program's own comma-separated text.
    std::string list;
    if (py::isinstance<py::str>(lidars)) {
      list = lidars.cast<std::string>();
    } else {
      for (std::string const& name : lidars.cast<std::vector<std::string>>()) {
        list += (list.empty() ? "" : ",") + name;
      }
    }
    arguments.insert(arguments.end(), {"--lidars-to-use", list});
  }
  if (worldLidar) arguments.insert(arguments.end(), {"--world-lidar", *worldLidar});
  // The char pointers point into the strings held by `arguments`. That vector must not change
  // until the run returns, or the pointers would dangle.
  std::vector<char const*> argv;
  for (std::string const& argument : arguments) argv.push_back(argument.c_str());

  // The progress text is collected only so the converter has somewhere to write; only `errors`
  // reaches the caller.
  std::ostringstream progress;
  std::ostringstream errors;
  int status = 0;
  {
    // The GIL is released only after every Python object, including lidars, has been converted to
    // C++ values. No Python API is touched inside this block.
    py::gil_scoped_release release;
    try {
      status = settings_converter::runSettingsConverter(static_cast<int>(argv.size()), argv.data(),
                                                        progress, errors);
    } catch (std::exception const& error) {
      errors << "Error: " << error.what() << "\n";
      status = settings_converter::FAILURE_STATUS;
    }
  }
  if (status != 0) {
    std::string message = errors.str();
    // Trims spaces and line feeds at both ends, so "\nError: x\n" becomes "Error: x". For empty or
    // all-blank text, find_last_not_of gives npos, npos + 1 wraps to 0, and the message becomes
    // empty without an out-of-range erase.
    message.erase(message.find_last_not_of(" \n") + 1);
    message.erase(0, message.find_first_not_of(" \n"));
    throw SettingsConversionFailure(message);
  }
}

}  // namespace

// Adds SequenceCheck, the ip submodule, newline_delimit and convert_settings to the given module.
void bindTools(py::module_& module) {
  bindSequenceCheck(module);
  bindIp(module);
  module.def("newline_delimit", &newlineDelimit, py::arg("text"),
             "`text` as exactly one line: every tab, line feed and carriage return removed and "
             "one line feed appended. Takes and returns str or bytes.");
  // The optional parameters default to None. pybind11 maps None to std::nullopt for the optional
  // strings, and lidars stays a None object, which convertSettings tests with is_none().
  module.def("convert_settings", &convertSettings, py::arg("output"), py::arg("template"),
             py::arg("halcett") = py::none(), py::arg("pellam") = py::none(),
             py::arg("lidars") = py::none(), py::arg("world_lidar") = py::none(),
             "Runs the settings converter: the Halcett INI file `halcett` and/or the Pellam "
             "calibration file `pellam` (which needs `lidars`, a list of LiDAR names or one "
             "comma-separated text) merged "
             "over the Tarvio template `template`, written to `output` exactly as the "
             "settings-converter program writes it.\n\n"
             "Raises ostrel.SettingsConversionError with the program's message on failure; the "
             "output file is then not written.");
}

}  // namespace ostrel::python
