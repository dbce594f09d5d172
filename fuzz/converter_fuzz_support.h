#pragma once

// The sample template the settings converter starts its output from, read
// the way the converter program reads it.

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <sstream>

#include <ostrel/settings/xml_file.h>
#include <ostrel/tarvio/settings_file_processor.h>

#include "fuzz_support.h"

namespace ostrel::fuzz {

inline boost::property_tree::ptree const& tarvioTemplate() {
  static boost::property_tree::ptree const tree = [] {
    boost::property_tree::ptree loaded;
    utils::readXmlFile(OSTREL_TARVIO_TEMPLATE, loaded,
                       boost::property_tree::xml_parser::trim_whitespace);
    return loaded;
  }();
  return tree;
}

/// Writes the converted output the way the converter writes its file, to
/// exercise the writer on converted values.
inline void writeOutput(boost::property_tree::ptree const& output) {
  std::ostringstream text;
  boost::property_tree::write_xml(
      text, output, boost::property_tree::xml_writer_make_settings<std::string>(' ', 4, "utf-8"));
}

/// Start-up shared by the converter targets: quiet logging, template loaded.
inline void startConverterFuzzing() {
  quietLogging();
  tarvioTemplate();
}

/// Runs `conversion` of `processor`. A failure of type `Reported`, which the
/// program reports, must leave the output as the template; a success has its
/// output written as the program writes it.
template <class Reported, class Conversion>
void convertAndCheck(tarvio::SettingsFileProcessor& processor, Conversion conversion) {
  try {
    conversion();
  } catch (Reported const&) {
    check(processor.getOutputSettings() == tarvioTemplate(),
          "a failed conversion changed the output");
    return;
  }
  writeOutput(processor.getOutputSettings());
}

}  // namespace ostrel::fuzz
