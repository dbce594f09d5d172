#!/usr/bin/env bash
# Installs the Debian packages needed to build and test ostrel; with
# `build`, only those needed to build and install it; with `package`, those
# to build and check its Debian packages.
# Does nothing when every package is already present; safe to run repeatedly.
set -euo pipefail

# What building and installing the libraries, settings-converter and the
# Python package needs.
build_packages=(
  cmake
  ninja-build
  g++
  make
  libboost-all-dev
  libeigen3-dev
  libpcl-dev
  python3-dev
  pybind11-dev
  python3-numpy
)
# What the tests, benchmarks (Python ones included), install check and format
# check add.
test_packages=(
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libtf2-dev
  cyclonedds-dev
  cyclonedds-tools
  clang-format
  pkg-config
  python3-pytest
  python3-tf2
  python3-shapely
)
# What `make package` and its check add: dpkg-shlibdeps (dpkg-dev), the
# file type probe CPack uses, and the Debian convention checker.
package_packages=(
  dpkg-dev
  file
  lintian
)
case "${1:-}" in
  build) packages=("${build_packages[@]}") ;;  # `make install`: no test or benchmark frameworks
  package) packages=("${build_packages[@]}" "${package_packages[@]}" pkg-config) ;;
  docs) packages=(doxygen) ;;  # `make docs` needs only the API reference generator
  fuzz) packages=("${build_packages[@]}" "${test_packages[@]}" clang libclang-rt-14-dev) ;;  # libFuzzer and clang's sanitizer runtimes
  *) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all build and test packages are present."
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
