#!/usr/bin/env bash
# What find_package(ostrel ... COMPONENTS ...) says against the installed kit
# in PREFIX: an unknown component is named beside the known ones, missing
# PCL headers name the Debian package to install, PCL headers of another
# 1.x release are found, and a component brings the libraries it needs.
set -euo pipefail
check_name=check-find-package
source "$(dirname "$0")/install-check-helpers.sh"
prefix=${1:?usage: check-find-package.sh PREFIX}

# configure <name> <expected exit: 0|1> <text the output must hold> <cmake args...>
configure() {
  local name=$1 expected=$2 text=$3
  shift 3
  local status=0
  cmake -S "$root/tests/find_package" -B "$work/$name" "$@" > "$work/$name.log" 2>&1 || status=1
  if [ "$status" != "$expected" ] || ! tr -s ' \n' ' ' < "$work/$name.log" | grep -qF -- "$text"; then
    cat "$work/$name.log" >&2
    fail "$name: expected exit $expected and the text \"$text\""
  fi
}

configure dependencies 0 "Configuring done" -DCMAKE_PREFIX_PATH="$prefix" "-DOSTREL_COMPONENTS=core"
configure unknown 1 'unknown component "lidar"; the known components are: ' \
  -DCMAKE_PREFIX_PATH="$prefix" "-DOSTREL_COMPONENTS=core;lidar"
configure unknown-names-known 1 "core" -DCMAKE_PREFIX_PATH="$prefix" "-DOSTREL_COMPONENTS=lidar"

# Hide the machine's PCL headers from the search; then offer a fake PCL 1.x.
ignore=$(find /usr/include /usr/local/include -maxdepth 1 -name 'pcl-1.*' -type d 2>/dev/null | paste -sd ';' -)
configure no-pcl 1 "apt install libpcl-dev" \
  -DCMAKE_PREFIX_PATH="$prefix" "-DOSTREL_COMPONENTS=pcl" "-DCMAKE_IGNORE_PATH=$ignore"
mkdir -p "$work/other-pcl/include/pcl-1.99/pcl"
touch "$work/other-pcl/include/pcl-1.99/pcl/point_cloud.h"
configure other-pcl 0 "PCL headers: $work/other-pcl/include/pcl-1.99" \
  "-DCMAKE_PREFIX_PATH=$prefix;$work/other-pcl" "-DOSTREL_COMPONENTS=pcl" "-DCMAKE_IGNORE_PATH=$ignore"
echo "check-find-package: components, unknown names and PCL headers reported as expected"
