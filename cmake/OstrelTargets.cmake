include(GenerateExportHeader)
include(OstrelExternals)
include(OstrelDebian)
include(OstrelPkgConfig)

# Where the CMake package (ostrelConfig.cmake and one export file per
# library) is installed.
set(OSTREL_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ostrel)

# Run-time search paths of the installed files, relative to the file itself
# so that an install prefix can be moved or copied and still runs. The build
# tree keeps CMake's absolute build paths and gets the same relative entry as
# well: CMake rewrites the search path at install time and needs one in the
# file to rewrite, even for a library that links nothing of the kit.
set(OSTREL_LIBRARY_INSTALL_RPATH "$ORIGIN")
file(RELATIVE_PATH _ostrel_bin_to_lib "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
set(OSTREL_PROGRAM_INSTALL_RPATH "$ORIGIN/${_ostrel_bin_to_lib}")

# Components of the installed CMake package: every library records the other
# ostrel libraries and the outside targets its public interface links, and
# the Debian package of its development files. OstrelPackage.cmake writes
# them into ostrelComponents.cmake for find_package(ostrel COMPONENTS ...).
function(_ostrel_record_component name dev_package public_libs)
  set(requires)
  set(externals)
  foreach(lib IN LISTS public_libs)
    if(lib MATCHES "^ostrel::(.+)$" AND NOT lib STREQUAL "ostrel::pcl_headers")
      list(APPEND requires ${CMAKE_MATCH_1})
    else()
      list(APPEND externals ${lib})
      _ostrel_external_debian_package(${lib} debian)
      if(debian)
        ostrel_add_debian_depends(${dev_package} "${debian}")
      endif()
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY OSTREL_COMPONENTS ${name})
  set_property(GLOBAL PROPERTY OSTREL_COMPONENT_${name}_REQUIRES "${requires}")
  set_property(GLOBAL PROPERTY OSTREL_COMPONENT_${name}_EXTERNALS "${externals}")
  set_property(GLOBAL PROPERTY OSTREL_COMPONENT_${name}_PACKAGE "${dev_package}")
endfunction()

# Install rules shared by compiled and header-only libraries: headers, the
# library's own export file ostrel_<name>Targets.cmake and its pkg-config file.
function(_ostrel_install_library_interface name dev_component)
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          COMPONENT ${dev_component})
  install(
    EXPORT ostrel_${name}Targets
    NAMESPACE ostrel::
    DESTINATION ${OSTREL_CMAKE_INSTALL_DIR}
    COMPONENT ${dev_component})
endfunction()

# Compiler warnings for the project's own code; dependencies come in as
# system headers and are not affected. Boost's note-silencing macros are set
# here, privately, for the project's own sources only: no public header of
# the kit includes a Boost header that needs them, so no exported target
# passes them on to a consumer.
function(ostrel_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  target_compile_definitions(${target} PRIVATE ${OSTREL_BOOST_DEFINITIONS})
endfunction()

# ostrel_add_library(<name> AREA <area> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]
#                    [RUNTIME_PACKAGE <deb>] [DEV_PACKAGE <deb>] [DESCRIPTION <text>])
#
# Builds libostrel_<name>.so.14 with hidden symbols, exported as ostrel::<name>.
# Public headers live in <folder>/include/ostrel/<area>/; the generated export
# macro header is <ostrel/<area>/export.h>, macro OSTREL_<NAME>_EXPORT.
#
# Installed: the shared library (install component <name>-runtime, Debian
# package RUNTIME_PACKAGE, default libostrel14, run-time path $ORIGIN) and its
# headers, .so link, ostrel_<name>Targets.cmake and ostrel_<name>.pc
# (component <name>-dev, package DEV_PACKAGE, default libostrel-dev). The
# CMake package then knows <name> as a component.
function(ostrel_add_library name)
  cmake_parse_arguments(ARG "" "AREA;RUNTIME_PACKAGE;DEV_PACKAGE;DESCRIPTION"
                        "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_AREA)
    message(FATAL_ERROR "ostrel_add_library(${name}): AREA is required")
  endif()
  if(NOT ARG_RUNTIME_PACKAGE)
    set(ARG_RUNTIME_PACKAGE ${OSTREL_RUNTIME_PACKAGE})
  endif()
  if(NOT ARG_DEV_PACKAGE)
    set(ARG_DEV_PACKAGE ${OSTREL_DEV_PACKAGE})
  endif()
  set(target ostrel_${name})
  add_library(${target} SHARED ${ARG_SOURCES})
  add_library(ostrel::${name} ALIAS ${target})

  set_target_properties(
    ${target}
    PROPERTIES EXPORT_NAME ${name}
               VERSION ${PROJECT_VERSION}
               SOVERSION ${PROJECT_VERSION_MAJOR}
               CXX_VISIBILITY_PRESET hidden
               VISIBILITY_INLINES_HIDDEN ON
               BUILD_RPATH "${OSTREL_LIBRARY_INSTALL_RPATH}"
               INSTALL_RPATH "${OSTREL_LIBRARY_INSTALL_RPATH}")
  target_compile_features(${target} PUBLIC cxx_std_17)

  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  generate_export_header(${target} BASE_NAME ostrel_${name} EXPORT_FILE_NAME
                         ${generated}/ostrel/${ARG_AREA}/export.h)
  target_include_directories(
    ${target}
    PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
           $<BUILD_INTERFACE:${generated}>
           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # The compiler links with --as-needed, which drops libc from a library that
  # calls only into libstdc++; Debian wants every shared library to name the
  # C library it runs on (and dpkg-shlibdeps then records its version).
  target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed,-lc,--pop-state")
  ostrel_set_warnings(${target})

  if(OSTREL_INSTALL)
    set(runtime_component ${name}-runtime)
    set(dev_component ${name}-dev)
    install(
      TARGETS ${target}
      EXPORT ostrel_${name}Targets
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${runtime_component}
              NAMELINK_COMPONENT ${dev_component}
      ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${dev_component}
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${runtime_component})
    install(FILES ${generated}/ostrel/${ARG_AREA}/export.h
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ostrel/${ARG_AREA} COMPONENT ${dev_component})
    _ostrel_install_library_interface(${name} ${dev_component})
    ostrel_install_pkg_config(${name} SHARED COMPONENT ${dev_component} DESCRIPTION
                              "${ARG_DESCRIPTION}" PUBLIC_LIBS ${ARG_PUBLIC_LIBS})
    ostrel_package_component(${runtime_component} ${ARG_RUNTIME_PACKAGE})
    # Where dpkg-shlibdeps finds the library when a package's binary needs it.
    set_property(GLOBAL APPEND PROPERTY OSTREL_LIBRARY_BUILD_DIRS ${CMAKE_CURRENT_BINARY_DIR})
    ostrel_package_component(${dev_component} ${ARG_DEV_PACKAGE})
    _ostrel_record_component(${name} ${ARG_DEV_PACKAGE} "${ARG_PUBLIC_LIBS}")
  endif()
endfunction()

# ostrel_add_header_library(<name> [LIBS ...] [DEV_PACKAGE <deb>] [DESCRIPTION <text>])
#
# A header-only target exported as ostrel::<name>; installed like the
# development files of ostrel_add_library (component <name>-dev).
function(ostrel_add_header_library name)
  cmake_parse_arguments(ARG "" "DEV_PACKAGE;DESCRIPTION" "LIBS" ${ARGN})
  if(NOT ARG_DEV_PACKAGE)
    set(ARG_DEV_PACKAGE ${OSTREL_DEV_PACKAGE})
  endif()
  set(target ostrel_${name})
  add_library(${target} INTERFACE)
  add_library(ostrel::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  target_compile_features(${target} INTERFACE cxx_std_17)
  target_include_directories(
    ${target} INTERFACE $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
                        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  if(OSTREL_INSTALL)
    set(dev_component ${name}-dev)
    install(TARGETS ${target} EXPORT ostrel_${name}Targets COMPONENT ${dev_component})
    _ostrel_install_library_interface(${name} ${dev_component})
    ostrel_install_pkg_config(${name} COMPONENT ${dev_component} DESCRIPTION "${ARG_DESCRIPTION}"
                              PUBLIC_LIBS ${ARG_LIBS})
    ostrel_package_component(${dev_component} ${ARG_DEV_PACKAGE})
    _ostrel_record_component(${name} ${ARG_DEV_PACKAGE} "${ARG_LIBS}")
  endif()
endfunction()

# ostrel_add_executable(<name> SOURCES ... [LIBS ...] [PACKAGE <deb>]): an
# installed program (install component <name>, Debian package PACKAGE,
# default ostrel-tools), finding the kit's libraries through $ORIGIN/../lib.
function(ostrel_add_executable name)
  cmake_parse_arguments(ARG "" "PACKAGE" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_PACKAGE)
    set(ARG_PACKAGE ${OSTREL_TOOLS_PACKAGE})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${OSTREL_PROGRAM_INSTALL_RPATH}"
                                           INSTALL_RPATH "${OSTREL_PROGRAM_INSTALL_RPATH}")
  ostrel_set_warnings(${name})
  if(OSTREL_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${name})
    ostrel_package_component(${name} ${ARG_PACKAGE})
  endif()
endfunction()
