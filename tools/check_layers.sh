#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layers hold: the save format, the catalogue, the command line and the file layer's
# portable part include no header of the system (only the file layer's backends do), and
# neither the command line nor the core takes anything from the window.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

status=0
system='#include <(fcntl|unistd|windows|shellapi|signal|poll|grp|pwd|dirent|sys/[a-z_]+)\.h>'
if grep -rEn "$system" src/save src/catalogue src/cli src/fileio/*.h src/fileio/*.cpp; then
  echo "check_layers: a system header above the file layer's backends (above)" >&2
  status=1
fi
if grep -rEn '#include "(ui|vcl|app)/' src/save src/catalogue src/cli src/fileio; then
  echo "check_layers: the core or the command line includes the window (above)" >&2
  status=1
fi
if grep -rEn '#include "(save|catalogue|cli)/' src/fileio; then
  echo "check_layers: the file layer includes a layer above it (above)" >&2
  status=1
fi
exit $status
