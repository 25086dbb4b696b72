#!/usr/bin/env bash
# The real zelvane in st under Xvfb. st sends Delete as ESC [ P (no key) unless keypad
# transmit mode is on; with it on, Delete is ESC [ 3 ~, which gives 0, 83: the 0 is refused and
# 83 is taken as an S in the first slot, which changes what the screen shows.
#   st_keypad_e2e.sh BIN_DIR
# BIN_DIR holds zelvane and zlvv1.dat. Exit 0 passed, 1 failed, 77 skipped (no st, Xvfb,
# xdotool or ImageMagick).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/real_terminal.sh" "$@"
[ "${2:-}" = --inside ] || under_xvfb 1024x768x24 st xvfb-run xdotool import compare

st -g 100x30+0+0 -t zelvane-st -e sh -c "cd '$work' && env -u DISPLAY -u WAYLAND_DISPLAY \
  '$bin_dir/zelvane'; echo \$? > status.txt; exec sleep 600" &
terminal_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name zelvane-st | head -1)
[ -n "$window" ] || fail "the st window never appeared"
xdotool windowfocus --sync "$window"
sleep 4  # the title screen, after zelvane has asked the terminal what it is
xdotool key x
sleep 1
import -window root "$work/before.png"
xdotool key Delete
sleep 1
import -window root "$work/after.png"
changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
echo "pixels changed by Delete: $changed"
[ "${changed%% *}" != 0 ] || fail "Delete gave no key"
xdotool key Escape
for _ in $(seq 50); do [ -s "$work/status.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/status.txt" 2>/dev/null)" = 1 ] || fail "zelvane did not end with status 1"
echo PASS
