#!/usr/bin/env bash
# Installs what is missing, builds the tool and shows it at work on a demo game folder
# (demo/game with ten saves, the tool's folder demo/game/tool one level below them).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages
build="$QUORVANE_ROOT/build/run"
quorvane_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF

game="$QUORVANE_ROOT/demo/game"
"$build/bin/quorvane-demo-game" "$game"
cd "$game/tool"
cp "$game/save1.gam" "$game/save1.gam.before"
"$build/bin/quorvane-cli" patch --slot 1 --levels 5,4,3,3,3,2,3,2 --cash 64000
changed=$( (cmp -l "$game/save1.gam.before" "$game/save1.gam" || true) | wc -l)
rm -f "$game/save1.gam.before"
echo "Patched $game/save1.gam: every player now has the Advanced tech levels and 64000 cash ($changed bytes changed)."
