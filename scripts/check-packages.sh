#!/usr/bin/env bash
# Checks the Debian packages `make package` wrote into BUILD_DIR/packages:
# their files and `Depends:` lines (dpkg-deb --info/--contents), a consumer
# and the converter used from the packages unpacked into a temporary root
# (never installed into this machine's /usr, where a later build would pick
# up their headers), and lintian, which must report no errors.
set -euo pipefail
check_name=check-packages
source "$(dirname "$0")/install-check-helpers.sh"

build_dir=$(absolute_build_dir "${1:-build}")
packages=$build_dir/packages
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
runtime=$packages/libostrel14_${version}_amd64.deb
dev=$packages/libostrel-dev_${version}_amd64.deb
tools=$packages/ostrel-tools_${version}_amd64.deb
python=$packages/python3-ostrel_${version}_amd64.deb
debs=("$runtime" "$dev" "$tools" "$python")
# The DDS packages exist when the build found Cyclone DDS.
dds_runtime=$packages/libostrel-dds14_${version}_amd64.deb
dds_dev=$packages/libostrel-dds-dev_${version}_amd64.deb
dds_tools=$packages/ostrel-dds-tools_${version}_amd64.deb
with_dds=false
if [ -f "$build_dir/dds/libostrel_dds.so.14" ]; then
  with_dds=true
  debs+=("$dds_runtime" "$dds_dev" "$dds_tools")
fi

for deb in "${debs[@]}"; do
  [ -f "$deb" ] || fail "$deb was not built"
  echo "== $(basename "$deb") ($(stat -c %s "$deb") bytes)"
  dpkg-deb --field "$deb" Package Version Section Architecture Maintainer Depends
  dpkg-deb --contents "$deb" | awk '{print $6}' > "$work/$(basename "$deb").files"
done

# expect_file <deb> <path inside>, expect_no_file <deb> <pattern>
expect_file() {
  grep -qx "\./$2" "$work/$(basename "$1").files" || fail "$(basename "$1") lacks /$2"
}
expect_no_file() {
  if grep -E "$2" "$work/$(basename "$1").files"; then fail "$(basename "$1") holds files it must not (above)"; fi
}
# expect_depends <deb> <text in Depends:>
expect_depends() {
  dpkg-deb --field "$1" Depends | grep -qF -- "$2" || fail "$(basename "$1") does not depend on $2"
}

for library in string_converter logging_manager settings_manager core pcl benchmark_utility thread_pool tarvio; do
  expect_file "$runtime" "usr/lib/libostrel_$library.so.14"
  expect_file "$dev" "usr/lib/libostrel_$library.so"
  expect_file "$dev" "usr/lib/pkgconfig/ostrel_$library.pc"
done
expect_file "$dev" usr/lib/pkgconfig/ostrel_otl.pc
expect_file "$dev" usr/include/ostrel/version.h
expect_file "$dev" usr/include/ostrel/core/pose.h
expect_file "$dev" usr/lib/cmake/ostrel/ostrelConfig.cmake
expect_file "$tools" usr/bin/settings-converter
for file in __init__.py __init__.pyi ip.py ip.pyi py.typed _ostrel.cpython-311-x86_64-linux-gnu.so; do
  expect_file "$python" "usr/lib/python3/dist-packages/ostrel/$file"
done
if $with_dds; then
  expect_file "$dds_runtime" usr/lib/libostrel_dds.so.14
  expect_file "$dds_dev" usr/lib/libostrel_dds.so
  expect_file "$dds_dev" usr/lib/pkgconfig/ostrel_dds.pc
  expect_file "$dds_dev" usr/include/ostrel/dds/cloud_publisher.h
  expect_file "$dds_dev" usr/lib/cmake/ostrel/ostrel_ddsTargets.cmake
  expect_file "$dds_tools" usr/bin/ostrel-dds-echo
  expect_no_file "$dds_runtime" '\.so$|/include/|\.pc$|/bin/'
  expect_no_file "$dds_dev" '\.so\.14|/bin/'
  expect_no_file "$dds_tools" '/lib/|/include/'
  expect_depends "$dds_runtime" "libostrel14 (= $version)"
  expect_depends "$dds_runtime" "libddsc0debian"
  expect_depends "$dds_dev" "libostrel-dds14 (= $version)"
  expect_depends "$dds_dev" "libostrel-dev (= $version)"
  expect_depends "$dds_tools" "libostrel-dds14 (= $version)"
fi
for deb in "${debs[@]}"; do
  expect_file "$deb" "usr/share/doc/$(dpkg-deb --field "$deb" Package)/copyright"
done
expect_no_file "$runtime" '\.so$|/include/|\.pc$|/bin/'
expect_no_file "$dev" '\.so\.14|/bin/'
expect_no_file "$tools" '/lib/|/include/'
expect_no_file "$python" '\.so\.14|/include/|/bin/'

expect_depends "$runtime" "libc6"
expect_depends "$runtime" "libboost-program-options1.74.0"
expect_depends "$dev" "libostrel14 (= $version)"
for package in libboost-dev libeigen3-dev libpcl-dev; do
  expect_depends "$dev" "$package"
done
expect_depends "$tools" "libostrel14 (= $version)"
expect_depends "$tools" "libc6"
expect_depends "$python" "libostrel14 (= $version)"
expect_depends "$python" "python3-numpy"

# The packages unpacked into a temporary root, used from there.
unpacked=$work/root
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$unpacked"
done
build_consumer consumer_core "$unpacked/usr" "$work/consumer_core"
build_consumer consumer_pcl "$unpacked/usr" "$work/consumer_pcl"
convert_samples "$unpacked/usr/bin/settings-converter" "$work/tarvio-settings.xml"
# The Python package finds the unpacked libraries through its RUNPATH.
(cd "$work" && env -u LD_LIBRARY_PATH PYTHONPATH="$unpacked/usr/lib/python3/dist-packages" \
  /usr/bin/python3 -c 'import numpy, ostrel
cloud = ostrel.XYZICloud(numpy.zeros((2, 3)), numpy.ones(2))
assert ostrel.to_pcl(cloud).points["intensity"].tolist() == [1.0, 1.0]') ||
  fail "the unpacked Python package does not import and run"
if $with_dds; then
  env -u LD_LIBRARY_PATH "$unpacked/usr/bin/ostrel-dds-echo" --help > "$work/dds-echo-help.txt" ||
    fail "the unpacked ostrel-dds-echo does not start"
fi

echo "== lintian"
lintian_output=$(lintian --fail-on none "${debs[@]}" 2>&1 | grep -v 'running with root privileges' || true)
echo "$lintian_output"
if echo "$lintian_output" | grep -q '^E:'; then
  fail "lintian reports errors"
fi
echo "check-packages: the ${#debs[@]} packages hold what they should and work unpacked"
