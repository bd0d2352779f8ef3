#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package (build/deb/quorvane_*.deb), checks it with lintian, installs it into
# a fresh dpkg root and runs the installed programs and manual pages from there.
# The path is worked out at run time; this names the file for shellcheck.
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages dpkg-dev lintian man-db
build="$QUORVANE_ROOT/build/deb"
quorvane_build "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF \
  -DQUORVANE_BUILD_BENCHMARKS=OFF -DCMAKE_INSTALL_BINDIR=games \
  "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2"
rm -f "$build"/quorvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(echo "$build"/quorvane_*.deb)
echo "package: $package"

# Errors and warnings fail, but for the one that only an upload to Debian's archive can
# answer: a first upload there closes the bug that asked for the package.
report=$(lintian --tag-display-limit 0 "$package" 2>&1 | grep -v 'running with root privileges' || true)
echo "${report:-lintian: nothing to report}"
if echo "$report" | grep -E '^[EW]: ' | grep -v 'initial-upload-closes-no-bugs' | grep -q .; then
  echo "lintian reports errors or warnings" >&2
  exit 1
fi

root=$(mktemp -d)
game=$(mktemp -d)
trap 'rm -rf "$root" "$game"' EXIT
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
# The libraries it depends on are this machine's; the root holds the package alone.
dpkg --root="$root" --force-depends --force-not-root -i "$package" >/dev/null 2>&1
dpkg --root="$root" -s quorvane | grep -q '^Status: install ok installed'

cli="$root/usr/games/quorvane-cli"
"$cli" --version
"$build/bin/quorvane-demo-game" "$game"
(cd "$game/tool" && "$cli" show --slot 1)
man -M "$root/usr/share/man" -w quorvane quorvane-cli
test -f "$root/usr/share/bash-completion/completions/quorvane-cli"
test -f "$root/usr/share/doc/quorvane/copyright"
echo "package: built, clean under lintian, installed and run"
