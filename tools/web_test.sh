#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tests the web page: the core's tests under Node, then the page in Debian's Chromium, headless,
# opened from disk, patching saves through its controls against quorvane-cli.
#   bash tools/web_test.sh [BUILD_DIR] [--cases N]
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-$QUORVANE_ROOT/build}
shift || true
quorvane_install_packages chromium chromium-driver python3-selenium
bash "$QUORVANE_ROOT/tools/web.sh" "$build/web"
# The loader emscripten writes fetches its module where Node has a fetch of its own, which
# takes a path for a URL: the tests run with Node's fetch off.
node --no-experimental-fetch "$build/web/core/quorvane_web_core_tests.js"
cmake -S "$QUORVANE_ROOT" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target quorvane-cli
# The page test waits for the page with no deadline of its own: the run's limit ends a hang.
timeout "$QUORVANE_TEST_TIMEOUT" /usr/bin/python3 "$QUORVANE_ROOT/tests/web/page_test.py" \
  "$build/web/quorvane.html" "$build/bin/quorvane-cli" "$@"
