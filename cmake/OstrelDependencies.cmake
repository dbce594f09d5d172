# Third-party packages, found the CMake way. Imported targets carry their
# include directories as system directories, so their headers never trip our
# warning flags.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS program_options system thread)
find_package(Eigen3 3.3 REQUIRED NO_MODULE)

# Boost 1.74 announces deprecated headers that its own libraries still
# include (Boost.Geometry pulls in a deprecated exception header, JSON
# property trees the global bind placeholders). Its own macros silence those
# notes without turning any warning off; ostrel_set_warnings sets them on the
# project's own targets only, never on what a consumer inherits.
set(OSTREL_BOOST_DEFINITIONS BOOST_ALLOW_DEPRECATED_HEADERS BOOST_BIND_GLOBAL_PLACEHOLDERS)

# PCL's headers (no PCL library): ostrel::pcl_headers, for whichever PCL 1.x
# is installed.
include(OstrelPclHeaders)
ostrel_find_pcl_headers(_ostrel_pcl_message)
if(_ostrel_pcl_message)
  message(FATAL_ERROR "${_ostrel_pcl_message}")
endif()
