#!/usr/bin/env bash
# Installs the build in BUILD_DIR into a temporary prefix and uses it the way
# an application would, without LD_LIBRARY_PATH: CMake consumers that link
# only ostrel::core, only ostrel::pcl, or every library (tests/consumer*), a
# plain compiler command line from pkg-config, and the installed
# settings-converter. Then the whole prefix is moved elsewhere and the CMake
# consumers and the converter are built and run again from the new place.
# Finally scripts/check-find-package.sh checks what find_package reports.
set -euo pipefail
check_name=check-install
source "$(dirname "$0")/install-check-helpers.sh"

build_dir=$(absolute_build_dir "${1:-build}")
prefix=$work/first/prefix

cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log"

# What was installed: the kit's libraries with relative search paths, and
# nothing of the test and benchmark frameworks.
for library in string_converter logging_manager settings_manager core pcl benchmark_utility thread_pool tarvio; do
  file=$prefix/lib/libostrel_$library.so.14
  [ -e "$file" ] || fail "libostrel_$library.so.14 was not installed"
  readelf -d "$file" | grep -q 'RUNPATH.*\[\$ORIGIN\]' || fail "libostrel_$library.so.14 lacks RUNPATH \$ORIGIN"
  [ -e "$prefix/lib/pkgconfig/ostrel_$library.pc" ] || fail "ostrel_$library.pc was not installed"
done
[ -e "$prefix/lib/pkgconfig/ostrel_otl.pc" ] || fail "ostrel_otl.pc was not installed"
[ -e "$prefix/include/ostrel/version.h" ] || fail "<ostrel/version.h> was not installed"
readelf -d "$prefix/bin/settings-converter" | grep -q 'RUNPATH.*\[\$ORIGIN/../lib\]' ||
  fail "settings-converter lacks RUNPATH \$ORIGIN/../lib"
if grep -iE 'gtest|gmock|benchmark/|libbenchmark|tf2' "$build_dir/install_manifest.txt"; then
  fail "the install carries test or benchmark framework files (above)"
fi
if grep -h 'INTERFACE_COMPILE_DEFINITIONS' "$prefix"/lib/cmake/ostrel/*.cmake | grep BOOST_; then
  fail "an exported target passes Boost macros on to its consumers (above)"
fi

run_prefix_checks() {
  local prefix=$1 build=$2
  mkdir -p "$build"
  build_consumer consumer_core "$prefix" "$build/core"
  build_consumer consumer_pcl "$prefix" "$build/pcl"
  convert_samples "$prefix/bin/settings-converter" "$build/tarvio-settings.xml"
}

run_prefix_checks "$prefix" "$work/first/build"
build_consumer consumer "$prefix" "$work/first/build/all"

# A plain compiler command line: everything comes from pkg-config.
pc_flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs ostrel_core)
# shellcheck disable=SC2086
c++ -std=c++17 "$root/tests/consumer_core/main.cpp" $pc_flags -o "$work/first/build/pkg-config-consumer" ||
  fail "the pkg-config consumer does not build with: $pc_flags"
run_clean "$work/first/build/pkg-config-consumer" || fail "the pkg-config consumer failed"

# The same prefix, moved: nothing in it may point at its old place.
mkdir -p "$work/moved"
mv "$prefix" "$work/moved/prefix"
rm -rf "$work/first"
run_prefix_checks "$work/moved/prefix" "$work/moved/build"

"$root/scripts/check-find-package.sh" "$work/moved/prefix"
echo "check-install: installed and moved prefix work without LD_LIBRARY_PATH"
