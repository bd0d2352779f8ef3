#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Usage: weston_frames.py SHOT SCREEN_WIDTH OUTPUT_WIDTH OUTPUT_HEIGHT BACKGROUND [MARK]

Finds a window on a screenshot of weston's output (raw 8-bit RGB of the whole X screen, the
output at its top left) and prints its frame, title bar included, as "left top right bottom"
(right and bottom inclusive), or "none". Without MARK the window is the bounding box of what is
not the background colour (RRGGBB); with MARK it is the bounding box of the pixels of colour
MARK, the window's own background, widened by the title bar and borders that Qt draws around
it (30 pixels above, 3 on the other sides). The output's bottom right corner, where the
pointer is kept, is left out.
"""
import sys

POINTER = 48  # the side of the corner where the pointer is drawn


def main():
    shot, screen_width, width, height, background = sys.argv[1:6]
    mark = sys.argv[6] if len(sys.argv) > 6 else None
    screen_width, width, height = int(screen_width), int(width), int(height)
    wanted = bytes.fromhex(mark or background)
    data = open(shot, "rb").read()
    left, top, right, bottom = width, height, -1, -1
    for y in range(height):
        # The pointer rests in the bottom right corner, which is left out.
        seen = width - POINTER if y >= height - POINTER else width
        row = data[y * screen_width * 3:(y * screen_width + seen) * 3]
        if mark is None and row == bytes.fromhex(background) * seen:
            continue
        hits = [x for x in range(seen) if (row[x * 3:x * 3 + 3] == wanted) == (mark is not None)]
        if hits:
            top = min(top, y)
            bottom = y
            left = min(left, hits[0])
            right = max(right, hits[-1])
    if right < 0:
        print("none")
    elif mark is None:
        print(left, top, right, bottom)
    else:
        print(left - 3, top - 30, right + 3, bottom + 3)


main()
