#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: release.sh [OUT_DIR]
# Makes every release file in OUT_DIR (dist/ by default), from the last commit: the Debian
# packages (tools/package.sh), the Windows zip quorvane-VERSION-windows-x64.zip and installer
# quorvane-VERSION-windows-x64-setup.exe (makensis), the web page quorvane-VERSION-web.html
# (tools/web.sh), the source quorvane-VERSION.tar.gz (git
# archive) and SHA256SUMS over them all. Byte for byte the same from any folder: the time in
# every file is the last commit's (SOURCE_DATE_EPOCH), build paths are mapped away, archives
# list their members in a fixed order with fixed times, owners and modes.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages cmake ninja-build g++ pkg-config qt6-base-dev git \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis zip dpkg-dev lintian devscripts
out=${1:-$QUORVANE_ROOT/dist}
quorvane_release_environment
cd "$QUORVANE_ROOT"
version=$(quorvane_version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The release files, as patterns matched in OUT_DIR: an earlier release's are removed, and
# nothing else of the folder.
patterns='quorvane*_*.deb quorvane-*-windows-x64.zip quorvane-*-windows-x64-setup.exe quorvane-*-web.html
  quorvane-*.tar.gz'
# shellcheck disable=SC2086
(cd "$out" && shopt -s nullglob && rm -f $patterns SHA256SUMS)

bash tools/package.sh "$out"

# Windows: both programs, each one file, with the name lists and the README and licence in
# Windows' line ends.
build="$QUORVANE_ROOT/build/release-windows"
# From scratch, as the Debian packages: the link time in the programs is the commit's.
rm -rf "$build"
quorvane_build "$build" -DCMAKE_TOOLCHAIN_FILE="$QUORVANE_ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF \
  -DQUORVANE_WERROR=ON "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$QUORVANE_ROOT=."
files="$build/release-files"
rm -rf "$files"
mkdir -p "$files"
cp "$build/bin/quorvane.exe" "$build/bin/quorvane-cli.exe" data/tech.txt data/techfields.txt \
  "$files/"
sed "s/@VERSION@/$version/g; s/\$/\r/" packaging/windows/README.txt >"$files/README.txt"
sed 's/$/\r/' LICENSE >"$files/LICENSE.txt"
for program in quorvane.exe quorvane-cli.exe; do
  flags=$(x86_64-w64-mingw32-objdump -p "$files/$program" | sed -n '/^DllCharacteristics/,/^[A-Z]/p')
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    grep -qw "$flag" <<<"$flags" || { echo "$program lacks $flag" >&2; exit 1; }
  done
  echo "$program: DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT"
done
chmod 0644 "$files"/*
touch -d "@$SOURCE_DATE_EPOCH" "$files"/*
# -X: no owners or extra times; -D: no folder entries; the members in the order given.
(cd "$files" && zip -q -X -D -9 "$out/quorvane-$version-windows-x64.zip" "${QUORVANE_ZIP_MEMBERS[@]}")

cp src/app/quorvane.ico "$files/"
makensis -V2 -DVERSION="$version" -DFILES="$files" \
  -DOUTFILE="$out/quorvane-$version-windows-x64-setup.exe" packaging/windows/quorvane.nsi

# The web page, one file, from scratch in a folder of its own.
rm -rf "$QUORVANE_ROOT/build/release-web"
bash tools/web.sh "$QUORVANE_ROOT/build/release-web"
install -m 0644 "$QUORVANE_ROOT/build/release-web/quorvane.html" "$out/quorvane-$version-web.html"
touch -d "@$SOURCE_DATE_EPOCH" "$out/quorvane-$version-web.html"

# The source of the last commit, its members dated at the commit, owned by root.
git archive --format=tar --prefix="quorvane-$version/" HEAD | gzip -n -9 >"$out/quorvane-$version.tar.gz"

# The files in the order of the patterns and, within one, of the locale, whatever the folder's.
# shellcheck disable=SC2086
sums=$(cd "$out" && sha256sum $patterns)
echo "$sums" >"$out/SHA256SUMS"
echo "release: $out"
cat "$out/SHA256SUMS"
