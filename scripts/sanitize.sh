#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# (or $BUILD_DIR), starts the local Firebird server and runs every test under the sanitizers.
# Extra arguments go to ctest, e.g. `bash scripts/sanitize.sh -R Sqlbench`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-asan}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

# The server is stopped at the end only when this run started it.
if ! bash "$root/scripts/firebird-server.sh" status >/dev/null; then
  bash "$root/scripts/firebird-server.sh" start
  trap 'bash "$root/scripts/firebird-server.sh" stop >/dev/null' EXIT
fi

export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: GCC 12's runtime may take a dynamic TLS block for an old
# glibc layout and crash its leak tracer ("Tracer caught signal 11") at exit.
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizer.supp
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
