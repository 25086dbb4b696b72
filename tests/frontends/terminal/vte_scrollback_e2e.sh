#!/usr/bin/env bash
# The real zelvane in sakura, a VTE terminal, under Xvfb. VTE keeps a cleared screen in its
# scrollback: the shell's lines must stand just above zelvane's last screen there, with no
# blank page between, and none of zelvane's other screens.
#   vte_scrollback_e2e.sh BIN_DIR
# BIN_DIR holds zelvane and zlvv1.dat. Exit 0 passed, 1 failed, 77 skipped (no sakura, Xvfb,
# xdotool, ImageMagick or Python's PIL).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/real_terminal.sh" "$@"
[ "${2:-}" = --inside ] || under_xvfb 1024x768x24 sakura xvfb-run xdotool import python3-pil

mkdir "$work/home"
cat >"$work/run.sh" <<SCRIPT
cd '$work'
echo "shell line one"
echo "shell line two"
env -u DISPLAY -u WAYLAND_DISPLAY '$bin_dir/zelvane'
echo \$? > status.txt
exec sleep 600
SCRIPT
HOME="$work/home" sakura -t zelvane-vte -c 80 -r 24 -x "sh $work/run.sh" >/dev/null 2>&1 &
terminal_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name zelvane-vte | head -1)
[ -n "$window" ] || fail "the sakura window never appeared"
xdotool windowfocus --sync "$window"
sleep 3  # the title screen, after zelvane has asked the terminal what it is
xdotool key x
sleep 1
xdotool key Escape
for _ in $(seq 50); do [ -s "$work/status.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/status.txt" 2>/dev/null)" = 1 ] || fail "zelvane did not end with status 1"
sleep 1
import -window root "$work/ended.png"
# Up to the top of the scrollback.
xdotool key --delay 100 shift+Page_Up shift+Page_Up shift+Page_Up shift+Page_Up
sleep 1
import -window root "$work/top.png"

# The rows of text on each screenshot, as the pixel rows that hold anything brighter than
# the background; at the top of the scrollback the shell's two lines and the blank line the
# shell's cursor stood on must come straight before the final screen's first two rows.
/usr/bin/python3 - "$work/ended.png" "$work/top.png" <<'PYTHON' || fail "the scrollback is not as it should be"
import sys
from PIL import Image

def text_rows(path):
    shot = Image.open(path).convert("L")
    width, height = shot.size
    pixels = shot.load()
    lit = [any(pixels[x, y] > 128 for x in range(0, min(width, 800))) for y in range(height)]
    rows, start = [], None
    for y, on in enumerate(lit + [False]):
        if on and start is None:
            start = y
        elif not on and start is not None:
            rows.append((start, y))
            start = None
    return shot, rows

ended, ended_rows = text_rows(sys.argv[1])
top, top_rows = text_rows(sys.argv[2])
if len(ended_rows) < 2 or len(top_rows) < 4:
    sys.exit(f"too few rows of text: {ended_rows} after the end, {top_rows} at the top")
# Where the lines stand: the first two after the end are "Zelvane" and "Version 1.0", one row
# of text apart; at the top the shell's lines, then those two.
pitch = ended_rows[1][0] - ended_rows[0][0]
shift = top_rows[2][0] - ended_rows[0][0]
print(f"rows {pitch} pixels apart; the final screen stands {shift} pixels down at the top")
if shift != 3 * pitch:
    sys.exit(f"the final screen is {shift / pitch:.1f} rows below the top, not 3")
def strip(shot, y0, y1):
    return shot.crop((0, y0, min(shot.size[0], 800), y1)).tobytes()
for (a0, a1), (b0, b1) in zip(ended_rows[:2], top_rows[2:4]):
    if strip(ended, a0, a1) != strip(top, b0, b1):
        sys.exit("the rows after the shell's lines are not the final screen's")
PYTHON
echo PASS
