#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: release_check.sh [DIST]
# Installs the release files in DIST (dist/ by default, from tools/release.sh) as a player would
# and runs what they installed: the Debian packages in fresh Debian roots
# (tools/release_check_debian.sh), then the Windows installer and zip under Wine
# (tools/release_check_windows.sh).
set -euo pipefail
tools=$(dirname "${BASH_SOURCE[0]}")
bash "$tools/release_check_debian.sh" "$@"
bash "$tools/release_check_windows.sh" "$@"
