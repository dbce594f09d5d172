# <ostrel/version.h>: the project version as macros, generated at configure
# time, and ostrel::libraryVersion(), compiled into libostrel_core, which
# reports the version the libraries were built from.

set(_ostrel_version_dir ${PROJECT_BINARY_DIR}/generated/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/templates/version.h.in
               ${_ostrel_version_dir}/ostrel/version.h @ONLY)

target_sources(ostrel_core PRIVATE ${PROJECT_SOURCE_DIR}/core/src/version.cpp)
target_include_directories(ostrel_core PUBLIC $<BUILD_INTERFACE:${_ostrel_version_dir}>)
if(OSTREL_INSTALL)
  install(FILES ${_ostrel_version_dir}/ostrel/version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ostrel
          COMPONENT core-dev)
endif()
if(OSTREL_BUILD_TESTS)
  ostrel_add_test(version_test SOURCES ${PROJECT_SOURCE_DIR}/core/test/version_test.cpp
                  LIBS ostrel::core)
endif()
