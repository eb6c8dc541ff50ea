#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build folder for a bounded time and prints one line
# per target: "fuzz NAME EXECS exec/s (RUNS runs, corpus FILES files)".
#
#   tools/run-fuzzers.sh BUILD_DIR SECONDS [NAME...]
#
# Each target starts from its seeds (laid out by the build) and its corpus of earlier
# runs (kept in BUILD_DIR/tests/fuzz/corpus). Inputs that crash or hang land in
# BUILD_DIR/tests/fuzz/crashes. The targets run the real plug-ins, which write and remove
# files and open sockets, so each runs with a read-only file system except for a private
# /tmp and its own folders, and without a network (bubblewrap); without bubblewrap the
# command target refuses to run.
set -uo pipefail

build=${1:?usage: run-fuzzers.sh BUILD_DIR SECONDS [NAME...]}
seconds=${2:?usage: run-fuzzers.sh BUILD_DIR SECONDS [NAME...]}
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
fuzz=$(cd "$build/tests/fuzz" && pwd) || { echo "no fuzz build in $build" >&2; exit 1; }
mkdir -p "$fuzz/corpus" "$fuzz/crashes" "$fuzz/logs"

names=("$@")
if (( ${#names[@]} == 0 )); then
  for binary in "$fuzz"/fuzz_*; do
    [[ -x $binary && -f $binary ]] && names+=("${binary##*/fuzz_}")
  done
fi
if (( ${#names[@]} == 0 )); then
  echo "no fuzz targets in $fuzz" >&2
  exit 1
fi

sandbox=()
if command -v bwrap >/dev/null 2>&1 &&
   bwrap --ro-bind / / --dev /dev --proc /proc --tmpfs /tmp --unshare-net true 2>/dev/null; then
  # The checkout (seeds, fixtures) stays readable even when it lies under /tmp.
  source_dir=$(cd "$(dirname "$0")/.." && pwd)
  sandbox=(bwrap --ro-bind / / --dev /dev --proc /proc --tmpfs /tmp
           --ro-bind "$source_dir" "$source_dir" --bind "$fuzz" "$fuzz"
           --unshare-net --die-with-parent --)
else
  echo "bubblewrap cannot make a sandbox here: targets run unconfined" >&2
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/sanitize/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
summary="$fuzz/summary.txt"
: > "$summary"
for name in "${names[@]}"; do
  binary="$fuzz/fuzz_$name"
  corpus="$fuzz/corpus/$name"
  log="$fuzz/logs/$name.log"
  mkdir -p "$corpus"
  seeds=()
  [[ -d $fuzz/seeds/$name ]] && seeds=("$fuzz/seeds/$name")
  "${sandbox[@]}" "$binary" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$fuzz/crashes/$name-" \
    "$corpus" "${seeds[@]}" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  files=$(find "$corpus" -type f | wc -l)
  line="fuzz $name ${rate:-0} exec/s (${runs:-0} runs, corpus $files files)"
  if (( status != 0 )); then
    line="$line FAILED (status $status, see $log)"
    failed+=("$name")
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error)" "$log" | head -5 >&2
  fi
  echo "$line" | tee -a "$summary"
done

if (( ${#failed[@]} > 0 )); then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $fuzz/crashes)" >&2
  exit 1
fi
