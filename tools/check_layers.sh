#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layers hold: the code page, the save format, the catalogue, the command line and the file
# layer's portable part include no header of the system (only the file layer's backends do); the
# code page stands below everything and includes nothing of ours; neither
# the command line nor the core takes anything from the window; the arrows between the core's
# layers point one way (catalogue -> save for the tree and its sizes, both -> fileio); above the class library's
# backends nothing sees Qt or Win32, and each backend sees its own toolkit only.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

status=0
system='#include <(fcntl|unistd|windows|shellapi|signal|poll|grp|pwd|dirent|sys/[a-z_]+)\.h>'
if grep -rEn "$system" src/text src/save src/catalogue src/cli src/fileio/*.h src/fileio/*.cpp; then
  echo "check_layers: a system header above the file layer's backends (above)" >&2
  status=1
fi
if grep -rEn '#include "[a-z]+/' src/text | grep -v '#include "text/'; then
  echo "check_layers: the code page includes a layer of ours (above)" >&2
  status=1
fi
if grep -rEn '#include "(ui|vcl|app)/' src/save src/catalogue src/cli src/fileio; then
  echo "check_layers: the core or the command line includes the window (above)" >&2
  status=1
fi
if grep -rEn '#include "(catalogue|cli)/' src/save; then
  echo "check_layers: the save layer includes a layer above it (above)" >&2
  status=1
fi
# The catalogue takes from the save layer only the tree, its sizes and the area levels.
if grep -rEn '#include "(save/[a-z_]+\.h|cli/)' src/catalogue | grep -vE '"save/tech_(ids|tree)\.h"'; then
  echo "check_layers: the catalogue includes more of the save layer than the tree's sizes (above)" >&2
  status=1
fi
if grep -rEn '#include "(save|catalogue|cli)/' src/fileio; then
  echo "check_layers: the file layer includes a layer above it (above)" >&2
  status=1
fi
toolkit='#include <(Q[A-Za-z]*|q[a-z]+\.h|windows|windowsx|commctrl|commdlg|shlobj|shellapi)(\.h)?>'
if grep -rEn "$toolkit" src/ui src/app src/vcl/*.h src/vcl/*.cpp; then
  echo "check_layers: a toolkit header above the class library's backends (above)" >&2
  status=1
fi
if grep -rEn '#include <(windows|commctrl|shellapi)\.h>' src/vcl/qt; then
  echo "check_layers: the Qt backend includes Win32 (above)" >&2
  status=1
fi
if grep -rEn '#include <Q' src/vcl/win32; then
  echo "check_layers: the Win32 backend includes Qt (above)" >&2
  status=1
fi
# The reach into the controls' private steps is the backends' alone.
if grep -rEn '#include "vcl/backend_access.h"' src tests | grep -vE '^src/vcl/(qt|win32)/'; then
  echo "check_layers: the backends' access to the controls' private steps used elsewhere (above)" >&2
  status=1
fi
if grep -rEn '#include "(save|catalogue|ui|app|cli)/' src/vcl; then
  echo "check_layers: the class library includes a layer above it (above)" >&2
  status=1
fi
# The shared text rules stand on the standard library alone.
if grep -rEn '#include "' src/text | grep -vE '"text/'; then
  echo "check_layers: the text rules include another layer (above)" >&2
  status=1
fi
# The web binding takes the core's in-memory units only: no file steps, no window, no toolkit.
if grep -rEn '#include "(cli|ui|app|vcl|fileio/(file|exclusive_file|journal)|save/save_file)' src/web; then
  echo "check_layers: the web binding includes more than the core's in-memory units (above)" >&2
  status=1
fi
exit $status
