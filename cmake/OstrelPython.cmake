# Finds what the Python bindings need: Debian's interpreter with its headers,
# NumPy and pybind11. Sets OSTREL_PYTHON_FOUND.
#
# The bindings are built for, tested with and installed into /usr/bin/python3,
# whose dist-packages hold Debian's python3-numpy and python3-pytest. Another
# `python3` first on PATH (pyenv, a virtual environment) sees none of them, so
# that interpreter is chosen only when Python3_EXECUTABLE names it.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The interpreter the bindings are built for")
endif()

find_package(Python3 3.9 QUIET COMPONENTS Interpreter Development.Module NumPy)
if(Python3_FOUND)
  # pybind11 uses the interpreter found above (its FindPython mode).
  find_package(pybind11 2.10 CONFIG QUIET)
endif()

if(Python3_FOUND AND pybind11_FOUND)
  set(OSTREL_PYTHON_FOUND TRUE)
else()
  set(OSTREL_PYTHON_FOUND FALSE)
endif()

# Where `cmake --install` puts the package, relative to the prefix: the folder
# Debian's interpreter searches.
set(OSTREL_PYTHON_INSTALL_DIR lib/python3/dist-packages
    CACHE STRING "Install folder of the ostrel Python package, relative to the prefix")
