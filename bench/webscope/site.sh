# Shared by Webscope's benchmarks (source it after ../common.sh): sets $here
# (the calling script's folder), $root and $build. prepare_served_bench
# builds the program, starts the local Firebird server, makes the work folder
# $work (removed at exit with the site served from it), picks a free $port
# (or $PORT) and exports the server login.
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}

prepare_served_bench() { # name of the work folder
  cmake --build "$build" --target webscope -j2 >/dev/null
  bash "$root/scripts/firebird-server.sh" start >/dev/null
  work=$(mktemp -d "/tmp/$1-XXXXXX")
  chmod 755 "$work"
  chown firebird:firebird "$work"
  port=${PORT:-}
  while [ -z "$port" ]; do # a port nobody answers on
    port=$((20000 + RANDOM % 20000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then port=; fi
  done
  trap 'bash "$root/scripts/webscope-serve.sh" stop --site "$work/site" >/dev/null || true; rm -rf "$work"' EXIT
  local credentials=/etc/firebird/3.0/SYSDBA.password
  export ISC_USER=$(sed -n 's/^ISC_USER="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$credentials")
  export ISC_PASSWORD=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$credentials")
}
