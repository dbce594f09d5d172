#pragma once

// The sample template the settings converter starts its output from, read
// the way the converter program reads it.

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <sstream>

#include <ostrel/settings/xml_file.h>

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

}  // namespace ostrel::fuzz
