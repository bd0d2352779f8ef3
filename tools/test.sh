#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything with warnings as errors and runs every test.
# The path is worked out at run time; this names the file for shellcheck.
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Its arguments are extra packages, not this script's; none are needed here.
# shellcheck disable=SC2119
quorvane_install_packages
build="$QUORVANE_ROOT/build/test"
quorvane_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON
quorvane_ctest "$build"
