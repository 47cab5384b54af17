#!/usr/bin/env bash
# Builds the suite's Debian package and checks it without installing it: the
# package's dependency list, lintian (no error, no warning), and its contents
# extracted into a temporary folder (every program there answers --version
# without a display and carries no fault seam; the links, compressed manual
# pages, copyright, changelog, menu entries, AppStream metadata, valid by
# appstreamcli, and icons are in place).
#
# BUILD_DIR (default build-package/) is configured (BUILD_TYPE, by default
# RelWithDebInfo; the package strips the programs) and the four programs are
# built there; with PACKAGE_NO_BUILD=1 the programs already built in BUILD_DIR
# are packaged as they are. CMAKE_ARGS adds settings, such as
# -DSUITE_PACKAGE_MAINTAINER="Name <address>". Exit status 77: a tool is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-package}
programs=(dbscope sqlbench datloader webscope)
menu_programs=(dbscope sqlbench datloader)

for tool in cmake cpack dpkg-deb dpkg-shlibdeps desktop-file-validate lintian appstreamcli; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 77; }
done

if [ -z "${PACKAGE_NO_BUILD:-}" ]; then
  BUILD_DIR=$build bash "$root/scripts/build.sh" --target "${programs[@]}" suite_package_files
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
# widgets and its platform plugins (in libqt6gui6), the C++ run-time, the
# FastCGI library.
names=" $(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$depends" | tr -s ' ') "
for needed in libfbclient2 firebird3.0-server-core libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 libfcgi0ldbl; do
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

# Debian's own checker: no error and no warning.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail "lintian finds fault with the package"

# Nothing outside the programs' folder, the links and the shared data.
doc=./usr/share/doc/$name
while read -r file; do
  case "$file" in
    ./usr/lib/"$name"/* | ./usr/bin/* | ./usr/share/applications/* | ./usr/share/metainfo/*.metainfo.xml | \
      ./usr/share/icons/hicolor/scalable/apps/* | ./usr/share/man/man1/*.1.gz | "$doc"/copyright | "$doc"/changelog.gz) ;;
    *) fail "unexpected file $file" ;;
  esac
done < <(cd "$contents" && find . \( -type f -o -type l \))
for file in copyright changelog.gz; do
  [ -f "$contents/$doc/$file" ] || fail "no $doc/$file"
done

for program in "${programs[@]}"; do
  link=$contents/usr/bin/$program
  target=$(readlink "$link" || true)
  [ "$target" = "../lib/$name/$program" ] || fail "usr/bin/$program links to '$target'"
  program_file=$contents/usr/lib/$name/$program
  [ -f "$program_file" ] && [ -x "$program_file" ] || { fail "program $program is not in the package"; continue; }
  ! grep -q SUITE_FAULT "$program_file" || fail "program $program carries the fault seam"
  # Without a display, and the package's own program, not the link's system-wide target.
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program_file" --version 2>&1) ||
    fail "$program --version ended with $?"
  [ "$answer" = "$program ($name) $version" ] && echo "$program --version: $answer" ||
    fail "$program --version answered '$answer'"
  [ -f "$contents/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done

for program in "${menu_programs[@]}"; do
  entry=$contents/usr/share/applications/$name-$program.desktop
  [ -f "$entry" ] || { fail "no menu entry for $program"; continue; }
  desktop-file-validate "$entry" || fail "menu entry of $program does not validate"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$contents/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon for $program"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [ -L "$contents/usr/bin/${exec_line%% *}" ] || fail "menu entry of $program starts '$exec_line'"
  metainfo=$contents/usr/share/metainfo/org.firebird_table_tools.$program.metainfo.xml
  [ -f "$metainfo" ] || { fail "no AppStream metadata for $program"; continue; }
  appstreamcli validate --no-net "$metainfo" >&2 || fail "AppStream metadata of $program does not validate"
  grep -q "<launchable type=\"desktop-id\">$name-$program.desktop</launchable>" "$metainfo" ||
    fail "AppStream metadata of $program does not launch its menu entry"
done

if ((failures)); then
  echo "package.sh: $failures check(s) failed" >&2
  exit 1
fi
echo "package.sh: $deb checked"
