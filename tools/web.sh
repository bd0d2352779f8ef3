#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page, build/web/quorvane.html: the core built to WebAssembly with Debian's
# emscripten (in build/web/core), inlined with the page's markup, style and script into one
# file that works opened from disk. Also builds the core's tests for Node.
#   bash tools/web.sh [OUT_DIR]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out=${1:-$QUORVANE_ROOT/build/web}
quorvane_install_packages "${QUORVANE_BUILD_PACKAGES[@]}" emscripten nodejs python3
# Debian's emcc runs its optimiser and its JavaScript tools on Node with Debian's own modules
# (acorn, terser, ...), which a Node from elsewhere does not find by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p "$out"
emcmake cmake -S "$QUORVANE_ROOT/src/web" -B "$out/core" -G Ninja >/dev/null
cmake --build "$out/core"
/usr/bin/python3 "$QUORVANE_ROOT/tools/assemble_web_page.py" "$QUORVANE_ROOT/src/web" \
  "$out/core/quorvane_core.js" "$out/core/quorvane_core.wasm" "$out/quorvane.html"
echo "$out/quorvane.html: $(stat -c %s "$out/quorvane.html") bytes"
