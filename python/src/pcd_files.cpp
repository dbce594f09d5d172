/*
 * Reads and writes PCL clouds as PCD files with PCL's own reader and writer, turning any failure
 * into a Python OSError. Both functions do the file work with the GIL released and only collect a
 * status and a reason string there. They raise after the GIL is back, because setting a Python
 * error needs it. Loading first checks the file's header text, and only a file that passes that
 * check reaches PCL's reader.
 */
#include "pcd_files.h"

#include <pybind11/pybind11.h>

#include <pcl/io/pcd_io.h>

#include <boost/make_shared.hpp>

#include <fstream>
#include <set>

#include <ostrel/pcl/pcl_point_hvdir.h>
#include <ostrel/pcl/pcl_point_xyzir.h>

namespace py = pybind11;

namespace ostrel::python {

namespace {

// Sets OSError as the pending Python error and throws error_already_set so pybind11 hands that
// exact error to the caller; must only be called with the GIL held.
[[noreturn]] void raiseOSError(std::string const& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

/// Empty when `path` starts with a complete PCD header (comment lines, then
/// the known keywords up to DATA, with FIELDS, SIZE, TYPE, WIDTH, POINTS
/// among them); otherwise what is wrong. PCL 1.13's reader crashes on some
/// files that are not PCD at all, so they never reach it.
std::string headerProblem(std::string const& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot open it";
  static std::set<std::string> const keywords{"VERSION", "FIELDS", "SIZE",      "TYPE",   "COUNT",
                                              "WIDTH",   "HEIGHT", "VIEWPOINT", "POINTS", "DATA"};
  std::set<std::string> seen;
  std::string line;
  // Only the first 64 lines are scanned, so a file with no DATA line among them is rejected
  // without reading the rest.
  for (int lines = 0; lines < 64 && std::getline(file, line); ++lines) {
    if (line.empty() || line[0] == '#') continue;
    // The keyword ends at the first space, tab or carriage return, so a CRLF line such as "DATA
    // binary\r" still yields "DATA".
    std::string const keyword = line.substr(0, line.find_first_of(" \t\r"));
    if (keywords.count(keyword) == 0) return "not a PCD header line: '" + line.substr(0, 40) + "'";
    seen.insert(keyword);
    if (keyword == "DATA") {
      for (char const* required : {"FIELDS", "SIZE", "TYPE", "WIDTH", "POINTS"}) {
        if (seen.count(required) == 0) return std::string("the header has no ") + required;
      }
      return {};
    }
  }
  return "no PCD header (no DATA line)";
}

}  // namespace

template <class Point>
void savePcd(PclCloud<Point> const& cloud, std::string const& path) {
  // Starts negative so that a caught PCL exception, which never assigns status, still takes the
  // error path below.
  int status = -1;
  std::string reason;
  {
    // The scope closes before raiseOSError, since the GIL must be held again to set the Python
    // error.
    py::gil_scoped_release release;
    try {
      status = pcl::io::savePCDFileBinary(path, *cloud.cloud);
    } catch (pcl::PCLException const& error) {
      reason = error.what();
    }
  }
  if (status < 0) {
    raiseOSError("cannot write the PCD file '" + path + "'" +
                 (reason.empty() ? "" : ": " + reason));
  }
}

// The template is defined only in this file, so every point type the bindings save must be
// instantiated here.
template void savePcd(PclCloud<modules::PCL_PointXYZIR> const&, std::string const&);
template void savePcd(PclCloud<modules::PCL_PointHVDIR> const&, std::string const&);

PclCloud<modules::PCL_PointXYZIR> loadPcd(std::string const& path) {
  auto cloud = boost::make_shared<pcl::PointCloud<modules::PCL_PointXYZIR>>();
  int status = -1;
  std::string reason;
  {
    py::gil_scoped_release release;
    try {
      // A header problem leaves status at -1 and becomes the reason in the OSError message; PCL's
      // reader is never called for such a file.
      reason = headerProblem(path);
      if (reason.empty()) status = pcl::io::loadPCDFile(path, *cloud);
    } catch (pcl::PCLException const& error) {
      reason = error.what();
    }
  }
  if (status < 0) {
    raiseOSError("cannot read the PCD file '" + path + "'" + (reason.empty() ? "" : ": " + reason));
  }
  return {cloud};
}

}  // namespace ostrel::python
