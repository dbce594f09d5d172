# Debian packages through CPack: `cmake --build build --target package` (or
# `make package`) writes one .deb per package declared with
# ostrel_add_debian_package into build/packages/. Each package is a CPack
# component group; its components are those given to
# ostrel_package_component. Installed under /usr, stripped, with the
# dependencies of its binaries computed by dpkg-shlibdeps.

include(CPackComponent)

set(OSTREL_PACKAGE_MAINTAINER "ostrel maintainers <ostrel@example.org>"
    CACHE STRING "Maintainer line of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's synopsis is its own SUMMARY, not the project's description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps looks up the kit's own libraries in the build tree; their
# packages are named in `Depends:` through DEPENDS_ON_RUNTIME instead.
get_property(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS GLOBAL PROPERTY OSTREL_LIBRARY_BUILD_DIRS)
# A package of shared libraries declares them in a shlibs file (CPack writes
# one wherever a package holds a shared library); programs built against
# this release need at least this release.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# dpkg refreshes the dynamic linker's cache through the ldconfig trigger
# after installing or removing a package of shared libraries.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(_ostrel_ldconfig_trigger ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)

# The copyright file and changelog Debian expects in every package's
# /usr/share/doc/<package>/. The changelog is written at configure time
# (dated by SOURCE_DATE_EPOCH when set, for reproducible packages).
set(_ostrel_debian_dir ${PROJECT_BINARY_DIR}/debian)
string(TIMESTAMP _ostrel_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
find_program(OSTREL_GZIP gzip REQUIRED)

# _ostrel_wrap_text(<text> <out-var>): <text> broken into lines of at most
# 72 characters, as Debian wants the extended description.
function(_ostrel_wrap_text text out)
  string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
  set(result "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line AND length GREATER 72)
      string(APPEND result "${line}\n")
      set(line "${word}")
    elseif(line)
      string(APPEND line " ${word}")
    else()
      set(line "${word}")
    endif()
  endforeach()
  set(${out} "${result}${line}" PARENT_SCOPE)
endfunction()

get_property(_ostrel_packages GLOBAL PROPERTY OSTREL_DEBIAN_PACKAGES)
set(CPACK_COMPONENTS_ALL)
foreach(_package IN LISTS _ostrel_packages)
  string(TOUPPER ${_package} _key)
  foreach(_field SUMMARY DESCRIPTION SECTION ARCHITECTURE DEPENDS DEPENDS_ON_RUNTIME
                 SHARED_LIBRARIES COMPONENTS)
    get_property(_${_field} GLOBAL PROPERTY OSTREL_DEBIAN_${_package}_${_field})
  endforeach()

  # Documentation files, only in the package (not in `cmake --install`).
  set(_doc ${_ostrel_debian_dir}/${_package})
  file(MAKE_DIRECTORY ${_doc})
  file(
    WRITE ${_doc}/changelog
    "${_package} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION} of ${PROJECT_NAME}.\n\n"
    " -- ${OSTREL_PACKAGE_MAINTAINER}  ${_ostrel_changelog_date}\n")
  execute_process(COMMAND ${OSTREL_GZIP} -9nf ${_doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
  install(
    FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${_doc}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package}
    COMPONENT ${_package}-doc
    EXCLUDE_FROM_ALL)
  list(APPEND _COMPONENTS ${_package}-doc)

  set(CPACK_DEBIAN_${_key}_PACKAGE_NAME ${_package})
  set(CPACK_DEBIAN_${_key}_PACKAGE_SECTION ${_SECTION})
  _ostrel_wrap_text("${_DESCRIPTION}" _DESCRIPTION)
  set(CPACK_DEBIAN_${_key}_DESCRIPTION "${_SUMMARY}\n${_DESCRIPTION}")
  if(_ARCHITECTURE)
    set(CPACK_DEBIAN_${_key}_PACKAGE_ARCHITECTURE ${_ARCHITECTURE})
  endif()
  foreach(_runtime IN LISTS _DEPENDS_ON_RUNTIME)
    list(APPEND _DEPENDS "${_runtime} (= ${PROJECT_VERSION})")
  endforeach()
  list(REMOVE_DUPLICATES _DEPENDS)
  list(JOIN _DEPENDS ", " _DEPENDS)
  set(CPACK_DEBIAN_${_key}_PACKAGE_DEPENDS "${_DEPENDS}")
  if(_SHARED_LIBRARIES)
    set(CPACK_DEBIAN_${_key}_PACKAGE_CONTROL_EXTRA ${_ostrel_ldconfig_trigger})
  endif()

  cpack_add_component_group(${_package} DESCRIPTION "${_SUMMARY}")
  foreach(_component IN LISTS _COMPONENTS)
    cpack_add_component(${_component} GROUP ${_package})
    list(APPEND CPACK_COMPONENTS_ALL ${_component})
  endforeach()
endforeach()

include(CPack)
