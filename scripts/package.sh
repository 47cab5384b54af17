#!/usr/bin/env bash
# Builds the suite's Debian package and checks it without installing it: the
# package's dependency list, and its contents extracted into a temporary
# folder (every program there answers --version without a display, the links,
# manual pages, menu entries and icons are in place).
#
# BUILD_DIR (default build-package/) is configured (BUILD_TYPE, by default
# RelWithDebInfo; the package strips the programs) and the four programs are
# built there; with PACKAGE_NO_BUILD=1 the programs already built in BUILD_DIR
# are packaged as they are. Exit status 77: a tool is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-package}
programs=(dbscope sqlbench datloader webscope)
menu_programs=(dbscope sqlbench datloader)

for tool in cmake cpack dpkg-deb dpkg-shlibdeps desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 77; }
done

if [ -z "${PACKAGE_NO_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_ARGS:-} >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "${programs[@]}"
fi

log=$(cd "$build" && cpack -G DEB 2>&1)
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$log")
[ -f "$deb" ] || { echo "$log" >&2; echo "package.sh: no package was made" >&2; exit 1; }
echo "package: $deb"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

name=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"

# Run-time packages only: the client library, the embedded engine, Qt's
# widgets and its platform plugins (in libqt6gui6), the C++ run-time.
names=" $(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$depends" | tr -s ' ') "
for needed in libfbclient2 firebird3.0-server-core libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
  [[ "$names" == *" $needed "* ]] || fail "the package does not depend on $needed"
done
for package in $names; do
  case "$package" in
    *-dev | *-dev-tools | cmake* | ninja* | build-essential | g++* | gcc | ccache | googletest | libgtest* | libgmock*)
      fail "build-time package $package among the dependencies" ;;
  esac
done

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"

# Nothing outside the programs' folder, the links and the shared data.
while read -r file; do
  case "$file" in
    ./opt/"$name"/bin/* | ./usr/bin/* | ./usr/share/applications/* | ./usr/share/icons/hicolor/scalable/apps/* | ./usr/share/man/man1/*) ;;
    *) fail "unexpected file $file" ;;
  esac
done < <(cd "$contents" && find . \( -type f -o -type l \))

for program in "${programs[@]}"; do
  link=$contents/usr/bin/$program
  target=$(readlink "$link" || true)
  [ "$target" = "/opt/$name/bin/$program" ] || fail "usr/bin/$program links to '$target'"
  [ -n "$target" ] && [ -f "$contents$target" ] && [ -x "$contents$target" ] ||
    { fail "program $program is not in the package"; continue; }
  # Without a display, and the package's own program, not the link's system-wide target.
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$contents$target" --version 2>&1) ||
    fail "$program --version ended with $?"
  [ "$answer" = "$program ($name) $version" ] && echo "$program --version: $answer" ||
    fail "$program --version answered '$answer'"
  [ -f "$contents/usr/share/man/man1/$program.1" ] || [ -f "$contents/usr/share/man/man1/$program.1.gz" ] ||
    fail "no manual page for $program"
done

for program in "${menu_programs[@]}"; do
  entry=$contents/usr/share/applications/$name-$program.desktop
  [ -f "$entry" ] || { fail "no menu entry for $program"; continue; }
  desktop-file-validate "$entry" || fail "menu entry of $program does not validate"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$contents/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon for $program"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [ -L "$contents/usr/bin/${exec_line%% *}" ] || fail "menu entry of $program starts '$exec_line'"
done

if ((failures)); then
  echo "package.sh: $failures check(s) failed" >&2
  exit 1
fi
echo "package.sh: $deb checked"
