#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: release_check_windows.sh [DIST]
# Installs the Windows release files in DIST (dist/ by default, from tools/release.sh) as a
# player would, under Wine on a virtual display, and runs what they installed:
# - the installer, silently into a new Wine folder (a user profile of its own): its files, its
#   Start menu entry's target, arguments and folder (lnkinfo), its uninstaller's entry; the
#   installed quorvane.exe started as the entry starts it patches a save; a game folder
#   without saves is refused; the silent uninstall leaves nothing;
# - the zip unpacked one level below a demo game, its quorvane-cli.exe run from there.
# The programs of the host's release build (build/deb/bin) make the demo games and the bytes
# a patch must give.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages wine64 liblnk-utils unzip xvfb xauth xdotool
if [ -z "${QUORVANE_CHECK_DISPLAY:-}" ]; then
  QUORVANE_CHECK_DISPLAY=1 exec "${QUORVANE_UNRANDOMIZED[@]}" \
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
dist=$(cd "${1:-$QUORVANE_ROOT/dist}" && pwd)
host="$QUORVANE_ROOT/build/deb/bin"
version=$(quorvane_version)
work=$(mktemp -d)
# Wine's server outlives the last program by a few seconds and writes the Wine folder as it
# ends: it is ended first, and waited for, so that nothing is written into what is removed.
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then
    "$QUORVANE_WINESERVER" -k 2>/dev/null || true
    "$QUORVANE_WINESERVER" -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A demo game's first save as the host's quorvane-cli patches it.
"$host/quorvane-demo-game" "$work/expected" >/dev/null
"$host/quorvane-cli" patch --slot 1 --preset average --game-dir "$work/expected"

# ---- The installer, silently, in a new Wine folder -------------------------------------------
export LC_ALL=C.UTF-8
quorvane_wine_prefix "$work/wine"
wine=$QUORVANE_WINE
setup="$dist/quorvane-$version-windows-x64-setup.exe"
"$host/quorvane-demo-game" "$work/The Game" >/dev/null
game_w=$("$wine" winepath -w "$work/The Game")
mkdir "$work/Not a game"

# A folder without the saves is refused, and nothing is installed.
status=0
"$wine" "$setup" /S "/GAMEDIR=$("$wine" winepath -w "$work/Not a game")" '/D=C:\Games\Refused' ||
  status=$?
if [ "$status" -ne 2 ] || [ -e "$WINEPREFIX/drive_c/Games/Refused" ]; then
  echo "the installer took a folder without saves (exit $status)" >&2
  exit 1
fi

"$wine" "$setup" /S "/GAMEDIR=$game_w" '/D=C:\Games\Quorvane'
"$QUORVANE_WINESERVER" -w
target="$WINEPREFIX/drive_c/Games/Quorvane"
# The zip's files, the name lists as shipped and the uninstaller, in the order ls lists them.
diff <(cd "$target" && ls) <(printf '%s\n' "${QUORVANE_ZIP_MEMBERS[@]}" shipped uninstall.exe | sort) ||
  { echo "the installer's files differ (above)" >&2; exit 1; }
unzip -q -d "$work/zip" "$dist/quorvane-$version-windows-x64.zip"
for file in "${QUORVANE_ZIP_MEMBERS[@]}"; do
  cmp "$target/$file" "$work/zip/$file"
done
# The name lists as shipped, kept to tell a list of the player's from them.
for file in tech.txt techfields.txt; do
  cmp "$target/shipped/$file" "$work/zip/$file"
done
shortcut=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Quorvane.lnk')
link=$(lnkinfo "$shortcut")
field() { sed -n "s/^\t$1[[:space:]]*: //p" <<<"$link"; }
if [ "$(field 'Local path')" != 'C:\Games\Quorvane\quorvane.exe' ] ||
  [ "$(field 'Command line arguments')" != "--game-dir \"$game_w\"" ] ||
  [ "$(field 'Working directory')" != 'C:\Games\Quorvane' ]; then
  echo "the Start menu entry:"$'\n'"$link" >&2
  exit 1
fi
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
"$wine" reg query "$key" /v QuietUninstallString | grep -qF '"C:\Games\Quorvane\uninstall.exe" /S'
echo "installer: files, Start menu entry (quorvane.exe --game-dir \"$game_w\") and uninstaller entry in place"

# The installed program, started as the entry starts it, with the name lists beside it.
bash "$QUORVANE_ROOT/tools/windows_window_check.sh" "$host" "$target" "$target" "$work/The Game"

"$wine" 'C:\Games\Quorvane\uninstall.exe' /S
"$QUORVANE_WINESERVER" -w
if [ -e "$target" ] || [ -e "$shortcut" ]; then
  echo "the uninstaller left files" >&2
  exit 1
fi
if "$wine" reg query "$key" >/dev/null 2>&1; then
  echo "the uninstaller left its entry" >&2
  exit 1
fi
echo "installer: the silent uninstall removed the files, the entry and the Start menu entry"

# ---- The zip, one level below a game ---------------------------------------------------------
"$host/quorvane-demo-game" "$work/zipgame" >/dev/null
unzip -q -d "$work/zipgame/quorvane" "$dist/quorvane-$version-windows-x64.zip"
for text in README.txt LICENSE.txt; do
  [ "$(grep -c $'\r$' "$work/zipgame/quorvane/$text")" -eq "$(wc -l <"$work/zipgame/quorvane/$text")" ] ||
    { echo "$text has lines without CRLF" >&2; exit 1; }
done
(cd "$work/zipgame/quorvane" && "$wine" quorvane-cli.exe patch --slot 1 --preset average &&
  "$wine" quorvane-cli.exe show --slot 1 | head -2)
cmp "$work/zipgame/save1.gam" "$work/expected/save1.gam"
echo "zip: unpacked below the game, its quorvane-cli.exe patched the save as the Linux one does"