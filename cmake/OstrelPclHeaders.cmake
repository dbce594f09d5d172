# ostrel::pcl_headers: the include directory of PCL's headers, without any
# PCL library (ostrel::pcl uses PCL's point types and cloud templates only).
# Used by the build and by the installed CMake package, so an installed kit
# finds the headers of whichever PCL 1.x the consuming machine has.

include_guard(GLOBAL)

# ostrel_find_pcl_headers(<out-message>): defines ostrel::pcl_headers, or
# leaves <out-message> with what is missing and how to install it.
function(ostrel_find_pcl_headers out)
  set(${out} "" PARENT_SCOPE)
  if(TARGET ostrel::pcl_headers)
    return()
  endif()

  # Debian installs PCL's headers under <prefix>/include/pcl-<major>.<minor>;
  # the newest 1.x present wins.
  set(suffixes)
  foreach(prefix IN LISTS CMAKE_PREFIX_PATH CMAKE_SYSTEM_PREFIX_PATH)
    file(GLOB candidates LIST_DIRECTORIES true "${prefix}/include/pcl-1.*")
    foreach(candidate IN LISTS candidates)
      get_filename_component(name "${candidate}" NAME)
      list(APPEND suffixes ${name})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suffixes)
  list(SORT suffixes COMPARE NATURAL ORDER DESCENDING)

  find_path(OSTREL_PCL_INCLUDE_DIR pcl/point_cloud.h PATH_SUFFIXES ${suffixes}
            DOC "Folder holding PCL's pcl/point_cloud.h")
  if(NOT OSTREL_PCL_INCLUDE_DIR)
    string(
      CONCAT message
             "ostrel::pcl needs PCL's headers (pcl/point_cloud.h in <prefix>/include/pcl-1.x), which were "
             "not found. On Debian install them with: apt install libpcl-dev "
             "(or point OSTREL_PCL_INCLUDE_DIR at the folder holding pcl/point_cloud.h).")
    set(${out} "${message}" PARENT_SCOPE)
    return()
  endif()
  add_library(ostrel::pcl_headers INTERFACE IMPORTED GLOBAL)
  set_target_properties(ostrel::pcl_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                                       "${OSTREL_PCL_INCLUDE_DIR}")
endfunction()
