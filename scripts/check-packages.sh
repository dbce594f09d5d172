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

for deb in "$runtime" "$dev" "$tools"; do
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
for deb in "$runtime" "$dev" "$tools"; do
  expect_file "$deb" "usr/share/doc/$(dpkg-deb --field "$deb" Package)/copyright"
done
expect_no_file "$runtime" '\.so$|/include/|\.pc$|/bin/'
expect_no_file "$dev" '\.so\.14|/bin/'
expect_no_file "$tools" '/lib/|/include/'

expect_depends "$runtime" "libc6"
expect_depends "$runtime" "libboost-program-options1.74.0"
expect_depends "$dev" "libostrel14 (= $version)"
for package in libboost-dev libeigen3-dev libpcl-dev; do
  expect_depends "$dev" "$package"
done
expect_depends "$tools" "libostrel14 (= $version)"
expect_depends "$tools" "libc6"

# The packages unpacked into a temporary root, used from there.
unpacked=$work/root
for deb in "$runtime" "$dev" "$tools"; do
  dpkg-deb -x "$deb" "$unpacked"
done
build_consumer consumer_core "$unpacked/usr" "$work/consumer_core"
build_consumer consumer_pcl "$unpacked/usr" "$work/consumer_pcl"
convert_samples "$unpacked/usr/bin/settings-converter" "$work/tarvio-settings.xml"

echo "== lintian"
lintian_output=$(lintian --fail-on none "$runtime" "$dev" "$tools" 2>&1 | grep -v 'running with root privileges' || true)
echo "$lintian_output"
if echo "$lintian_output" | grep -q '^E:'; then
  fail "lintian reports errors"
fi
echo "check-packages: the three packages hold what they should and work unpacked"
