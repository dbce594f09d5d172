# What each outside target named in a library's PUBLIC_LIBS means for a user
# of the installed kit: how to find it, and which Debian package carries its
# headers and link files. Used at build time (pkg-config files, `Depends:` of
# the -dev packages) and installed beside ostrelConfig.cmake, which finds the
# outside packages of each requested component through it.

include_guard(GLOBAL)

# _ostrel_external_debian_package(<target> <out-var>): the Debian package a
# -dev package must depend on for <target>, or "" when libc/libstdc++ cover it.
function(_ostrel_external_debian_package target out)
  set(package "")
  if(target STREQUAL "Boost::headers" OR target STREQUAL "Boost::boost")
    set(package "libboost-dev (>= 1.74)")
  elseif(target MATCHES "^Boost::(.+)$")
    string(REPLACE "_" "-" component "${CMAKE_MATCH_1}")
    set(package "libboost-${component}-dev (>= 1.74)")
  elseif(target STREQUAL "Eigen3::Eigen")
    set(package "libeigen3-dev (>= 3.3)")
  elseif(target STREQUAL "ostrel::pcl_headers")
    set(package "libpcl-dev")
  endif()
  set(${out} "${package}" PARENT_SCOPE)
endfunction()

# _ostrel_find_external(<target> <out-message>): makes <target> available in
# the calling project; <out-message> is empty on success, otherwise a text
# that says what is missing and which Debian package provides it.
function(_ostrel_find_external target out)
  set(${out} "" PARENT_SCOPE)
  if(TARGET ${target})
    return()
  endif()
  if(target STREQUAL "ostrel::pcl_headers")
    include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/OstrelPclHeaders.cmake")
    ostrel_find_pcl_headers(message)
    set(${out} "${message}" PARENT_SCOPE)
    return()
  endif()

  if(target STREQUAL "Threads::Threads")
    find_package(Threads QUIET)
    set(found ${Threads_FOUND})
  elseif(target STREQUAL "Boost::headers" OR target STREQUAL "Boost::boost")
    find_package(Boost 1.74 QUIET CONFIG)
    set(found ${Boost_FOUND})
  elseif(target MATCHES "^Boost::(.+)$")
    find_package(Boost 1.74 QUIET CONFIG COMPONENTS ${CMAKE_MATCH_1})
    set(found ${Boost_FOUND})
  elseif(target STREQUAL "Eigen3::Eigen")
    find_package(Eigen3 3.3 QUIET NO_MODULE)
    set(found ${Eigen3_FOUND})
  else()
    # Any other package exports its targets as <Package>::<target>.
    string(REGEX REPLACE "::.*$" "" package "${target}")
    find_package(${package} QUIET)
    set(found ${${package}_FOUND})
  endif()

  if(NOT found OR NOT TARGET ${target})
    _ostrel_external_debian_package(${target} debian)
    if(debian)
      string(REGEX REPLACE " .*$" "" debian "${debian}")
      set(hint " On Debian it comes with the package ${debian} (apt install ${debian}).")
    endif()
    set(${out} "ostrel needs ${target}, which was not found.${hint}" PARENT_SCOPE)
  endif()
endfunction()
