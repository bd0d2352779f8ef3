#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: installer_screenshots.sh SETUP.exe OUT_DIR [DPI...]
# Goes through every page of the installer under Wine on a virtual display at each DPI (96,
# 144 and 192 by default), pressing Enter as a player presses Next, and saves a screenshot of
# each page as OUT_DIR/DPI-N-PAGE.png, for a person to look at. The window that "Run Quorvane"
# starts is taken too. Uses a Wine folder of its own, made anew under OUT_DIR.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages wine64 xvfb xauth xdotool imagemagick
if [ -z "${QUORVANE_SHOTS_DISPLAY:-}" ]; then
  QUORVANE_SHOTS_DISPLAY=1 exec "${QUORVANE_UNRANDOMIZED[@]}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
setup=$(realpath "$1")
out=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 144 192)
wine=$QUORVANE_WINE
rm -rf "$out/wineprefix"
quorvane_wine_prefix "$out/wineprefix"
game="$WINEPREFIX/drive_c/Games/My Game"
mkdir -p "$game"
: >"$game/save1.gam"
pages=(welcome licence folder game finish run)
for dpi in "${dpis[@]}"; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  "$wine" reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  "$QUORVANE_WINESERVER" -k || true
  "$QUORVANE_WINESERVER" -w
  "$wine" "$setup" '/GAMEDIR=C:\Games\My Game' "/D=C:\\Quorvane$dpi" &
  xdotool search --sync --name 'Quorvane Setup' >/dev/null
  for n in "${!pages[@]}"; do
    # Long enough for Wine to draw the page; only the pictures depend on it.
    sleep 3
    import -window root "$out/$dpi-$((n + 1))-${pages[n]}.png"
    [ "${pages[n]}" = run ] || xdotool key Return
  done
  "$QUORVANE_WINESERVER" -k || true
  wait || true
done
rm -rf "$WINEPREFIX"
ls "$out"
