#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/
# (or $BUILD_DIR) and runs each on its corpus.
#   fuzz.sh [seconds]   fuzzes each target for that long (default 60); new
#                       inputs go to build-fuzz/corpus/<target>, not into fuzz/corpus
#   fuzz.sh --ci        replays every seed input, then fuzzes each target
#                       for 15 s with a fixed seed
# Stops with a non-zero status and the reproducer's path on any finding.
# FUZZ_TARGETS="a b" runs only those targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
targets=(${FUZZ_TARGETS:-ini_reader_fuzz ini_writer_fuzz cmdline_fuzz data_file_fuzz cgi_request_fuzz page_fuzz})

mode=timed
seconds=60
case "${1:-}" in
  --ci) mode=ci; seconds=15 ;;
  "") ;;
  *) [[ $1 =~ ^[0-9]+$ ]] || { echo "usage: $0 [seconds] | --ci" >&2; exit 2; }; seconds=$1 ;;
esac

need=()
for p in clang libclang-rt-14-dev cmake ninja-build firebird-dev libfbclient2 firebird3.0-server-core; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

echo "Building the fuzz targets into $build ..."
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON \
  ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
findings=$build/findings
mkdir -p "$findings"
status=0
for target in "${targets[@]}"; do
  seeds=$root/fuzz/corpus/$target
  work=$build/corpus/$target
  mkdir -p "$work"
  log=$build/$target.log
  # The embedded engine (and its ICU) keeps its caches for the process's life: no leak check there.
  leaks=1
  [ "$target" = data_file_fuzz ] && leaks=0
  if [ "$mode" = ci ]; then
    echo "== $target: replaying $(ls "$seeds" | wc -l) seed inputs, then ${seconds} s with seed 1"
    runs=("$build/bin/$target" -runs=0 "$seeds")
    fuzz=("$build/bin/$target" -seed=1 -max_total_time="$seconds" "$work" "$seeds")
  else
    echo "== $target: ${seconds} s"
    runs=()
    fuzz=("$build/bin/$target" -max_total_time="$seconds" "$work" "$seeds")
  fi
  for command in runs fuzz; do
    declare -n argv=$command
    ((${#argv[@]})) || continue
    if ! (cd "$findings" && ASAN_OPTIONS=detect_leaks=$leaks:abort_on_error=1 \
        "${argv[@]}" -detect_leaks=$leaks -artifact_prefix="$findings/$target-" >"$log" 2>&1); then
      echo "FINDING in $target: see $log"
      grep -m1 -E '^\*\*\* finding|ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error' "$log" || true
      grep -m1 -o "Test unit written to .*" "$log" || true
      status=1
      break
    fi
    tail -n 1 "$log"
  done
done
exit $status
