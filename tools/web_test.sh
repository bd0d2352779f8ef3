#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tests the web page: the core's tests under Node, then the page in Debian's Chromium, headless,
# opened from disk, patching saves through its controls against quorvane-cli.
# BUILD_DIR (build/web-test by default) holds the page, in web/, and a build of quorvane-cli of
# its own, so that this step configures no folder another step builds in.
#   bash tools/web_test.sh [BUILD_DIR] [--cases N]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${1:-$QUORVANE_ROOT/build/web-test}
shift || true
quorvane_install_packages "${QUORVANE_BUILD_PACKAGES[@]}" chromium chromium-driver python3-selenium
bash "$QUORVANE_ROOT/tools/web.sh" "$build/web"
# The loader emscripten writes fetches its module where Node has a fetch of its own, which
# takes a path for a URL: the tests run with Node's fetch off.
node --no-experimental-fetch "$build/web/core/quorvane_web_core_tests.js"
quorvane_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_GUI=OFF \
  -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF -- quorvane-cli
# The page test waits for the page with no deadline of its own: the run's limit ends a hang.
timeout "$QUORVANE_TEST_TIMEOUT" /usr/bin/python3 "$QUORVANE_ROOT/tests/web/page_test.py" \
  "$build/web/quorvane.html" "$build/bin/quorvane-cli" "$@"
