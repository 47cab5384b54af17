#!/usr/bin/env bash
# Installs what is missing, builds, starts the local Firebird server and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
# The server is stopped at the end only when this run started it.
if ! bash "$root/scripts/firebird-server.sh" status >/dev/null; then
  bash "$root/scripts/firebird-server.sh" start
  trap 'bash "$root/scripts/firebird-server.sh" stop >/dev/null' EXIT
fi

export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
