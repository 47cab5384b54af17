#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird3.0-server-core firebird3.0-utils firebird3.0-server libfbclient2 firebird-dev
  lighttpd curl xvfb xauth chromium chromium-driver procps
  xdotool x11-apps imagemagick
  time bc
  desktop-file-utils dpkg-dev ccache
  lintian appstream
  acl lighttpd-mod-deflate
  libfcgi-dev wrk spawn-fcgi multiwatch
  firebird3.0-examples
  qtkeychain-qt6-dev gnome-keyring libsecret-tools dbus
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  # The server package asks for a SYSDBA password; let it generate one.
  echo "firebird3.0-server shared/firebird/enabled boolean true" | debconf-set-selections || true
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The package starts its server when it is installed; only that server is
# stopped here (tests start the server themselves). A server that was already
# running, serving Webscope say, keeps running.
if [[ " ${missing[*]:-} " == *" firebird3.0-server "* ]] && [ -x /etc/init.d/firebird3.0 ]; then
  /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
fi

# Nothing installed here listens unasked: lighttpd's own service (port 80 on
# every address) is stopped and kept from starting at boot, and so is the
# Firebird server (scripts start the one they need).
for service in lighttpd firebird3.0; do
  if [ -x /etc/init.d/$service ]; then
    [ "$service" = lighttpd ] && { /etc/init.d/$service stop >/dev/null 2>&1 || true; }
    update-rc.d $service disable >/dev/null 2>&1 || true
    command -v systemctl >/dev/null && systemctl disable "$service" >/dev/null 2>&1 || true
  fi
done
