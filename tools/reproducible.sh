#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: reproducible.sh [DIST]
# Builds the release of the last commit a second time, from a clone in a folder of another name
# and depth, and compares every file with DIST (dist/ by default, made by tools/release.sh in
# this checkout) byte for byte; diffoscope explains a difference.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages git diffoscope-minimal
dist=$(cd "${1:-$QUORVANE_ROOT/dist}" && pwd)
if [ -n "$(git -C "$QUORVANE_ROOT" status --porcelain --untracked-files=no)" ]; then
  echo "reproducible: the checkout has changes that are not committed; the release is of commits" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
again="$work/elsewhere/quorvane-again"
git clone -q --no-local "$QUORVANE_ROOT" "$again"
git -C "$again" checkout -q --detach "$(git -C "$QUORVANE_ROOT" rev-parse HEAD)"
bash "$again/tools/release.sh" "$again/dist" >"$work/release.log" 2>&1 ||
  { tail -30 "$work/release.log" >&2; exit 1; }

# The release files are those SHA256SUMS lists, and SHA256SUMS itself.
status=0
mapfile -t names < <(awk '{ print $2 }' "$dist/SHA256SUMS")
for name in "${names[@]}" SHA256SUMS; do
  file="$dist/$name"
  if cmp "$file" "$again/dist/$name"; then
    echo "identical: $name"
  else
    diffoscope --text - "$file" "$again/dist/$name" | head -100 >&2 || true
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "reproducible: the release built in $QUORVANE_ROOT and in '$again' is the same, byte for byte"
exit "$status"
