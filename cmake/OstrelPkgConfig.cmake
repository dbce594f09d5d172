# pkg-config files for the installed libraries, one per library target:
# lib/pkgconfig/ostrel_<name>.pc. Paths are relative to the file itself
# (${pcfiledir}), so a moved prefix still resolves.

include_guard(GLOBAL)

# ostrel_install_pkg_config(<name> COMPONENT <component> [SHARED]
#                           [DESCRIPTION <text>] [PUBLIC_LIBS <target>...])
#
# Writes and installs ostrel_<name>.pc for the target ostrel_<name>. Other
# ostrel targets in PUBLIC_LIBS become `Requires:`, Eigen becomes `eigen3`,
# Boost libraries and other imported targets become `Libs:`/`Cflags:`.
#
# Outside the system prefix /usr the file also carries a run-time search path
# to its libdir, so a program built from `pkg-config --cflags --libs` against
# a kit in /opt or a home folder runs without LD_LIBRARY_PATH.
function(ostrel_install_pkg_config name)
  cmake_parse_arguments(ARG "SHARED" "COMPONENT;DESCRIPTION" "PUBLIC_LIBS" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    set(ARG_DESCRIPTION "ostrel::${name}, part of the ostrel LiDAR perception support layer")
  endif()

  set(requires)
  set(libs)
  set(cflags "-I\${includedir}")
  if(ARG_SHARED)
    set(libs "-L\${libdir} -lostrel_${name}")
  endif()
  foreach(lib IN LISTS ARG_PUBLIC_LIBS)
    if(lib STREQUAL "ostrel::pcl_headers")
      string(APPEND cflags " -I$<TARGET_PROPERTY:ostrel::pcl_headers,INTERFACE_INCLUDE_DIRECTORIES>")
    elseif(lib MATCHES "^ostrel::(.+)$")
      list(APPEND requires ostrel_${CMAKE_MATCH_1})
    elseif(lib STREQUAL "Eigen3::Eigen")
      list(APPEND requires eigen3)
    elseif(lib STREQUAL "Threads::Threads")
      string(APPEND cflags " -pthread")
      string(APPEND libs " -pthread")
    elseif(lib STREQUAL "Boost::headers" OR lib STREQUAL "Boost::boost")
      # Boost's headers live in the compiler's default include path.
    elseif(lib MATCHES "^Boost::(.+)$")
      string(APPEND libs " -lboost_${CMAKE_MATCH_1}")
    elseif(TARGET ${lib})
      set(includes "$<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>")
      string(APPEND cflags "$<$<BOOL:${includes}>: -I$<JOIN:${includes}, -I>>")
      get_target_property(type ${lib} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        string(APPEND libs " $<TARGET_LINKER_FILE:${lib}>")
      endif()
    else()
      string(APPEND libs " ${lib}")
    endif()
  endforeach()
  list(JOIN requires " " requires)
  string(STRIP "${libs}" libs)

  # The prefix, seen from <prefix>/<libdir>/pkgconfig.
  file(RELATIVE_PATH to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  set(content
      "prefix=\${pcfiledir}/${to_prefix}
exec_prefix=\${prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: ostrel_${name}
Description: ${ARG_DESCRIPTION}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Libs: @libs@
Cflags: ${cflags}
")
  set(folder ${PROJECT_BINARY_DIR}/pkgconfig)
  string(REPLACE "@libs@" "${libs}" system_content "${content}")
  set(runpath)
  if(ARG_SHARED)
    set(runpath " -Wl,-rpath,\${libdir}")
  endif()
  string(REPLACE "@libs@" "${libs}${runpath}" prefix_content "${content}")
  file(GENERATE OUTPUT ${folder}/system/ostrel_${name}.pc CONTENT "${system_content}")
  file(GENERATE OUTPUT ${folder}/prefix/ostrel_${name}.pc CONTENT "${prefix_content}")

  set(destination "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  install(
    CODE "if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  set(_ostrel_pc_kind system)
else()
  set(_ostrel_pc_kind prefix)
endif()
file(INSTALL \"${folder}/\${_ostrel_pc_kind}/ostrel_${name}.pc\"
     DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\")"
    COMPONENT ${ARG_COMPONENT})
endfunction()
