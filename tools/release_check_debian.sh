#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: release_check_debian.sh [DIST]
# Installs the Debian packages in DIST (dist/ by default, from tools/release.sh) as a player
# would, with apt-get install ./FILE into a fresh Debian 12 root and a fresh Debian 13 one
# (debootstrap --variant=minbase; QUORVANE_DEBIAN_SUITES names others, or one of them):
# quorvane-cli alone brings in no Qt, X or Mesa library; then the window; both run from there;
# purging them leaves the root as it was. The programs of the host's release build
# (build/deb/bin) make the demo game and the bytes a patch must give.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages debootstrap
dist=$(cd "${1:-$QUORVANE_ROOT/dist}" && pwd)
host="$QUORVANE_ROOT/build/deb/bin"
mirror=${QUORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
work=$(mktemp -d)
root=
cleanup() {
  [ -z "$root" ] || "${sudo[@]}" umount "$root/proc" 2>/dev/null || true
  "${sudo[@]}" rm -rf "$work"
}
trap cleanup EXIT

# Each suite in a fresh root of its own: Debian 12 (bookworm), which the packages are built on,
# and Debian 13 (trixie), the stable release, whose libraries have other names and versions.
check_debian() {
  local suite=$1
  at="$work/$suite"
  root="$at/root"
  mkdir -p "$at"
  "${sudo[@]}" debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$at/debootstrap.log" ||
    { tail -20 "$at/debootstrap.log" >&2; exit 1; }
  "${sudo[@]}" mount -t proc proc "$root/proc"
  "${sudo[@]}" cp /etc/resolv.conf "$root/etc/resolv.conf"
  "${sudo[@]}" mkdir "$root/packages"
  "${sudo[@]}" cp "$dist"/*.deb "$root/packages/"
  in_root() { "${sudo[@]}" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
    DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }
  # The path in the root of the package file of the given package.
  package_file() {
    local file
    file=$(echo "$root/packages/$1"_*.deb)
    echo "${file#"$root"}"
  }
  # dpkg-query's own ${...} fields, not the shell's.
  # shellcheck disable=SC2016
  installed() { in_root dpkg-query -W -f '${Package}\n' | sort; }
  in_root apt-get update -qq
  installed >"$at/base"

  # Installs the given package files, prints what apt added besides them, and leaves the list of
  # what it added in $at/added.
  install_packages() {
    local before="$at/before"
    installed >"$before"
    in_root apt-get install -y -qq "$@" >"$at/apt.log" 2>&1 || { cat "$at/apt.log" >&2; exit 1; }
    installed | comm -13 "$before" - | grep -vx 'quorvane\|quorvane-cli\|quorvane-data' >"$at/added" || true
    local size
    # shellcheck disable=SC2016
    size=$(in_root dpkg-query -W -f '${Package} ${Installed-Size}\n' |
      awk -v added="$at/added" 'BEGIN { while ((getline name <added) > 0) want[name] = 1 }
        $1 in want { kib += $2 } END { printf "%.1f", kib / 1024 }')
    echo "apt-get install $*: $(wc -l <"$at/added") packages added besides, $size MB"
  }

  install_packages "$(package_file quorvane-cli)" "$(package_file quorvane-data)"
  if grep -E '^(libqt|qt6|libx|libgl|libegl|mesa|libdrm|libwayland|fontconfig)' "$at/added"; then
    echo "quorvane-cli brought in the graphical libraries above" >&2
    exit 1
  fi
  "${sudo[@]}" cp -r "$work/game" "$root/game"
  in_root quorvane-cli --version
  in_root sh -c 'cd /game/quorvane && quorvane-cli patch --slot 1 --preset average && quorvane-cli show --slot 1' |
    head -3
  cmp "$root/game/save1.gam" "$work/expected/save1.gam"
  for path in /usr/share/bash-completion/completions/quorvane-cli \
    /usr/share/zsh/vendor-completions/_quorvane-cli \
    /usr/share/fish/vendor_completions.d/quorvane-cli.fish /usr/share/man/man6/quorvane-cli.6.gz \
    /usr/share/quorvane/tech.txt /usr/share/quorvane/techfields.txt; do
    [ -f "$root$path" ] || { echo "quorvane-cli installed no $path" >&2; exit 1; }
  done

  install_packages "$(package_file quorvane)"
  in_root quorvane --version
  in_root quorvane -platform offscreen --help | head -1
  status=0
  said=$(in_root quorvane 2>&1) || status=$?
  if [ "$status" -ne 1 ] || [ "$said" != "quorvane: cannot open a display (is DISPLAY set?)" ]; then
    echo "the installed quorvane without a display: exit $status, said: $said" >&2
    exit 1
  fi
  for path in /usr/share/applications/quorvane.desktop /usr/share/icons/hicolor/48x48/apps/quorvane.png \
    /usr/share/icons/hicolor/scalable/apps/quorvane.svg /usr/share/man/man6/quorvane.6.gz; do
    [ -f "$root$path" ] || { echo "quorvane installed no $path" >&2; exit 1; }
  done

  in_root apt-get purge -y -qq --autoremove quorvane quorvane-cli quorvane-data >"$at/apt.log" 2>&1 ||
    { cat "$at/apt.log" >&2; exit 1; }
  # APT never removes a package marked Protected, nor what a package it keeps depends on,
  # recommends or suggests: on Debian 13 the toolkit's D-Bus session brings in the init system
  # (systemd-sysv, protected), which stays with what it needs, and what the root's own packages
  # recommend or suggest stays too. Anything else that came with the packages must go.
  installed | comm -13 "$at/base" - >"$at/left"
  if [ -s "$at/left" ]; then
    # dpkg-query's own ${...} fields, not the shell's.
    # shellcheck disable=SC2016
    mapfile -t protected < <(in_root dpkg-query -W -f '${Package} ${Protected}\n' |
      awk '$2 == "yes" { print $1 }')
    mapfile -t base <"$at/base"
    in_root apt-cache depends --recurse --installed --no-conflicts --no-breaks --no-replaces \
      --no-enhances "${protected[@]}" "${base[@]}" | grep -v '^[ <]' | sort -u >"$at/kept"
    echo "purging left what APT keeps with ${protected[*]} and the root's packages:" \
      "$(comm -12 "$at/left" "$at/kept" | wc -l) packages"
    comm -23 "$at/left" "$at/kept" >"$at/left.rest"
    mv "$at/left.rest" "$at/left"
  fi
  if [ -s "$at/left" ]; then
    cat "$at/left" >&2
    echo "purging the packages left the packages above" >&2
    exit 1
  fi
  leftovers=$(cd "$root" && find usr etc -path '*quorvane*')
  [ -z "$leftovers" ] || { echo "purging left: $leftovers" >&2; exit 1; }
  "${sudo[@]}" umount "$root/proc"
  echo "Debian packages: installed with apt into a fresh $suite root, run, and purged"
}
# A demo game, and its first save as the host's quorvane-cli patches it, for every root.
"$host/quorvane-demo-game" "$work/game" >/dev/null
cp -r "$work/game" "$work/expected"
"$host/quorvane-cli" patch --slot 1 --preset average --game-dir "$work/expected"
for suite in ${QUORVANE_DEBIAN_SUITES:-bookworm trixie}; do
  check_debian "$suite"
done
