# Functions shared by check-install.sh and check-packages.sh (sourced, not
# run). Every program runs with LD_LIBRARY_PATH removed from its environment:
# the installed files must find each other through their own search paths.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# absolute_build_dir <folder>: the build folder, relative ones taken from
# the repository root.
absolute_build_dir() {
  case $1 in
    /*) echo "$1" ;;
    *) echo "$root/$1" ;;
  esac
}

# A scratch folder for the calling script, removed when it exits.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_clean() {
  env -u LD_LIBRARY_PATH "$@"
}

fail() {
  echo "$check_name: $*" >&2
  exit 1
}

# build_consumer <project folder under tests/> <prefix> <build folder>:
# configures and builds the CMake consumer against the kit in <prefix>, then
# runs its program.
build_consumer() {
  local project=$1 prefix=$2 build=$3
  rm -rf "$build"
  cmake -S "$root/tests/$project" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    > "$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; fail "configuring $project failed"; }
  cmake --build "$build" > "$build.build.log" 2>&1 || { cat "$build.build.log" >&2; fail "building $project failed"; }
  run_clean "$build/ostrel_$project" || fail "$project failed against $prefix"
}

# convert_samples <settings-converter> <output file>: converts the sample
# legacy settings the way `make demo` does.
convert_samples() {
  local converter=$1 output=$2
  run_clean "$converter" \
    --tarvio-template "$root/examples/settings/tarvio-template.xml" \
    --halcett-settings "$root/examples/settings/halcett.ini" \
    --pellam-calibration-file "$root/examples/settings/pellam-kestrin.xml" \
    --lidars-to-use north,east,gate \
    --output-file "$output" > /dev/null || fail "$converter failed on the sample settings"
  [ -s "$output" ] || fail "$converter wrote no output"
}
