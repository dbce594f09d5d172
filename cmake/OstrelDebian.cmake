# Debian packages of the kit. Every install() rule names a CPack component;
# each component belongs to one Debian package. The packages themselves are
# declared here (or by a folder that brings its own package) and turned into
# CPack settings by OstrelPackage.cmake once every folder has been read.

include_guard(GLOBAL)

# Packages every library goes into unless it names others.
set(OSTREL_RUNTIME_PACKAGE libostrel${PROJECT_VERSION_MAJOR})
set(OSTREL_DEV_PACKAGE libostrel-dev)
set(OSTREL_TOOLS_PACKAGE ostrel-tools)

# ostrel_add_debian_package(<package> SUMMARY <line> DESCRIPTION <text>
#                           [SECTION <section>] [ARCHITECTURE <arch>]
#                           [DEPENDS <debian-dependency>...]
#                           [DEPENDS_ON_RUNTIME <package>...] [SHARED_LIBRARIES])
#
# Declares the Debian package <package>. DEPENDS are written as they appear in
# `Depends:` ("libfoo-dev (>= 1.2)"); dependencies of the binaries inside are
# added by dpkg-shlibdeps. DEPENDS_ON_RUNTIME names packages of this build
# that must be of exactly the same version. A package holding shared
# libraries gets a shlibs file naming them; SHARED_LIBRARIES also gives it
# the ldconfig trigger Debian requires of such a package.
function(ostrel_add_debian_package package)
  cmake_parse_arguments(ARG "SHARED_LIBRARIES" "SUMMARY;DESCRIPTION;SECTION;ARCHITECTURE"
                        "DEPENDS;DEPENDS_ON_RUNTIME" ${ARGN})
  if(NOT ARG_SUMMARY OR NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "ostrel_add_debian_package(${package}): SUMMARY and DESCRIPTION are required")
  endif()
  if(NOT ARG_SECTION)
    set(ARG_SECTION misc)
  endif()
  set_property(GLOBAL APPEND PROPERTY OSTREL_DEBIAN_PACKAGES ${package})
  foreach(field SUMMARY DESCRIPTION SECTION ARCHITECTURE DEPENDS DEPENDS_ON_RUNTIME
                SHARED_LIBRARIES)
    set_property(GLOBAL PROPERTY OSTREL_DEBIAN_${package}_${field} "${ARG_${field}}")
  endforeach()
endfunction()

# ostrel_package_component(<component> <package>): the files installed with
# COMPONENT <component> go into the Debian package <package>.
function(ostrel_package_component component package)
  set_property(GLOBAL APPEND PROPERTY OSTREL_DEBIAN_${package}_COMPONENTS ${component})
endfunction()

# ostrel_add_debian_depends(<package> <debian-dependency>...): more entries
# for the `Depends:` line of <package>, e.g. from a library's public headers.
function(ostrel_add_debian_depends package)
  set_property(GLOBAL APPEND PROPERTY OSTREL_DEBIAN_${package}_DEPENDS ${ARGN})
endfunction()

ostrel_add_debian_package(
  ${OSTREL_RUNTIME_PACKAGE}
  SECTION libs
  SHARED_LIBRARIES
  SUMMARY "ostrel LiDAR perception support libraries"
  DESCRIPTION
    "The shared libraries of ostrel, the support layer of a LiDAR perception kit: application frame with typed signals, command line and XML settings, poses and transform manager, tracked-object state, sensor clouds and their PCL conversion, logging, benchmark timers, a thread pool and text helpers."
)
ostrel_add_debian_package(
  ${OSTREL_DEV_PACKAGE}
  SECTION libdevel
  SUMMARY "ostrel LiDAR perception support libraries (development files)"
  DESCRIPTION
    "Headers, linker links, the CMake package (find_package(ostrel)) and pkg-config files of the ostrel libraries."
  DEPENDS_ON_RUNTIME ${OSTREL_RUNTIME_PACKAGE})
ostrel_add_debian_package(
  ${OSTREL_TOOLS_PACKAGE}
  SECTION utils
  SUMMARY "ostrel LiDAR perception support tools"
  DESCRIPTION
    "settings-converter, which turns legacy Halcett and Pellam settings into one Tarvio settings file."
  DEPENDS_ON_RUNTIME ${OSTREL_RUNTIME_PACKAGE})
