#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: package.sh [OUT_DIR]
# Builds the Debian packages for amd64 into OUT_DIR (build/deb/dist by default): quorvane (the
# window), quorvane-cli (the command line, with no graphical library) and quorvane-data (the
# name lists, for any architecture, which both depend on). The build takes Debian's hardening
# flags (dpkg-buildflags with hardening=+all), checked with hardening-check; the packages are
# checked with lintian --pedantic. Byte for byte the same from any folder: the time is the
# last commit's (SOURCE_DATE_EPOCH) and the build's paths are mapped away.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages "${QUORVANE_BUILD_PACKAGES[@]}" dpkg-dev lintian devscripts git
out=${1:-$QUORVANE_ROOT/build/deb/dist}
build="$QUORVANE_ROOT/build/deb"
quorvane_release_environment

# A build of its own from scratch: the time of the commit is in what it makes (the resources'
# times, for one), and a build left from an older commit would keep that commit's.
rm -rf "$build"
# Debian's flags, with the source folder mapped to "." in what the compiler writes; and what
# later dpkg releases make of hardening=+all on amd64 (Debian 12's does not yet, while its
# hardening-check asks for it): stack clash and control flow protection, and the fortified
# calls' level 3, which checks sizes known only at run time too.
cd "$QUORVANE_ROOT"
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cxxflags="$(flags CPPFLAGS | sed 's/-D_FORTIFY_SOURCE=2/-D_FORTIFY_SOURCE=3/') $(flags CXXFLAGS)"
cxxflags+=" -fstack-clash-protection -fcf-protection"
quorvane_build "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF \
  -DQUORVANE_BUILD_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  "-DCMAKE_CXX_FLAGS=$cxxflags -ffile-prefix-map=$QUORVANE_ROOT=." \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)"

# A source folder for dpkg-gencontrol and dpkg-shlibdeps: the packages' control file and the
# Debian changelog, which gives the version.
source_dir="$build/debian-source"
rm -rf "$source_dir"
mkdir -p "$source_dir/debian" "$out"
rm -f "$out"/quorvane*_*.deb
cp packaging/control "$source_dir/debian/control"
cp packaging/changelog.Debian "$source_dir/debian/changelog"

for package in quorvane-data quorvane-cli quorvane; do
  stage="$source_dir/debian/$package"
  DESTDIR="$stage" cmake --install "$build" --component "$package" --strip >/dev/null
  # As dh_strip leaves them: without the compiler's notes.
  find "$stage/usr/games" -type f -exec strip --remove-section=.comment --remove-section=.note {} + \
    2>/dev/null || true
  chmod -R u+rwX,go+rX,go-w "$stage"
  mkdir -p "$stage/DEBIAN"
  substvars="$source_dir/debian/$package.substvars"
  echo "misc:Depends=" >"$substvars"
  mapfile -t programs < <(cd "$source_dir" && find "debian/$package/usr/games" -type f 2>/dev/null | sort)
  if [ ${#programs[@]} -gt 0 ]; then
    (cd "$source_dir" && dpkg-shlibdeps -T"$substvars" "${programs[@]}")
  fi
  (cd "$source_dir" && dpkg-gencontrol -p"$package" -P"$stage" -T"$substvars")
  (cd "$stage" && find . -type f ! -path './DEBIAN/*' -printf '%P\n' | sort | xargs -r -d '\n' md5sum) \
    >"$stage/DEBIAN/md5sums"
  chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
  # Every member dated at the last commit, whatever the files' own times.
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$stage" "$out" >/dev/null
done
packages=("$out"/quorvane*_*.deb)
printf 'package: %s\n' "${packages[@]}"

# Errors, warnings, and the pedantic and informational tags fail, but for the one that only an
# upload to Debian's archive can answer: a first upload there closes the bug that asked for it.
report=$(lintian --pedantic --display-info --tag-display-limit 0 "${packages[@]}" 2>&1 |
  grep -v 'running with root privileges' || true)
echo "${report:-lintian: nothing to report}"
if echo "$report" | grep -E '^[EWIP]: ' | grep -v 'initial-upload-closes-no-bugs' | grep -q .; then
  echo "lintian reports tags (above)" >&2
  exit 1
fi

# The control flow protection note cannot be had on Debian 12: its C library's start files
# (crt1.o, crti.o) carry none, so the linker leaves it out of every program, Debian's own
# included; the code itself is compiled with -fcf-protection.
hardening-check --nocfprotection "$source_dir/debian/quorvane/usr/games/quorvane" \
  "$source_dir/debian/quorvane-cli/usr/games/quorvane-cli"
echo "package: built, clean under lintian --pedantic, hardened"
