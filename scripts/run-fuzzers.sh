#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build folder for FUZZ_SECONDS seconds
# each (default 60) and prints one summary line per target.
#
#   scripts/run-fuzzers.sh build-fuzz
#
# Each target starts from its seed corpus fuzz/corpus/<target>/, copied into a
# working corpus <build>/fuzz/corpus/<target>/ that also keeps what earlier
# runs found; the repository's corpus is never written. Crashing, leaking or
# hanging inputs go to <build>/fuzz/artifacts/<target>/, the full output to
# <build>/fuzz/logs/<target>.log. Exits non-zero when any target found one.
set -uo pipefail

build="${1:?usage: run-fuzzers.sh <fuzz build folder>}"
seconds="${FUZZ_SECONDS:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
seeds="$root/fuzz/corpus"
work="$build/fuzz"

# Leaks count as findings; an undefined-behaviour report stops the target so
# that libFuzzer keeps the input.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1"

# Longest input per target: addresses are short, settings files are not.
max_len_of() {
  case "$1" in
    ip_address_fuzzer) echo 256 ;;
    *) echo 65536 ;;
  esac
}

shopt -s nullglob
targets=("$work"/*_fuzzer)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzzers: no fuzz targets in $work; build with -DOSTREL_BUILD_FUZZERS=ON" >&2
  exit 1
fi

failed=()
for program in "${targets[@]}"; do
  [ -x "$program" ] || continue
  name="$(basename "$program")"
  corpus="$work/corpus/$name"
  artifacts="$work/artifacts/$name"
  log="$work/logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  if [ -d "$seeds/$name" ]; then
    cp -n "$seeds/$name"/* "$corpus"/ 2>/dev/null || true
  fi
  before=$(find "$artifacts" -type f | wc -l)

  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len_of "$name")" -artifact_prefix="$artifacts/" \
    -print_final_stats=1 "$corpus" >"$log" 2>&1
  status=$?

  after=$(find "$artifacts" -type f | wc -l)
  done_line="$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)"
  if [ $status -ne 0 ] || [ "$after" -gt "$before" ] || [ -z "$done_line" ] ||
    grep -qE '^==[0-9]+== ?ERROR|runtime error:|^SUMMARY: ' "$log"; then
    failed+=("$name")
    echo "$name: FAILED (exit $status); log $log, inputs in $artifacts/"
    grep -E '^==[0-9]+== ?ERROR|runtime error:|^SUMMARY: |fuzz property violated|Test unit written' "$log" |
      head -n 5 | sed 's/^/    /'
  else
    runs="$(sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\1/' <<<"$done_line")"
    secs="$(sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\2/' <<<"$done_line")"
    units="$(find "$corpus" -type f | wc -l)"
    echo "$name: $runs runs in $secs s, corpus $units inputs"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "run-fuzzers: findings in ${failed[*]}" >&2
  exit 1
fi
echo "run-fuzzers: ${#targets[@]} targets, no findings"
