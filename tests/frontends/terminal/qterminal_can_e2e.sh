#!/usr/bin/env bash
# The real zelvane in qterminal under Xvfb, which draws the CAN byte as a shade glyph: after
# ESC ends zelvane at the dialog, the row where the shell would go on must be blank.
#   qterminal_can_e2e.sh BIN_DIR
# BIN_DIR holds zelvane and zlvv1.dat. Exit 0 passed, 1 failed, 77 skipped (no qterminal, Xvfb,
# xdotool or ImageMagick).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/real_terminal.sh" "$@"
[ "${2:-}" = --inside ] || under_xvfb 1024x768x24 qterminal xvfb-run xdotool import convert

mkdir "$work/home"

# After zelvane the cursor goes far below, so that only what zelvane left shows on row 4.
cat >"$work/run.sh" <<SCRIPT
cd '$work'
env -u DISPLAY -u WAYLAND_DISPLAY '$bin_dir/zelvane'
echo \$? > status.txt
printf '\033[20;1H'
exec sleep 600
SCRIPT
HOME="$work/home" qterminal -geometry 1000x740+0+0 -e sh "$work/run.sh" >/dev/null 2>&1 &
terminal_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --class qterminal | head -1)
[ -n "$window" ] || fail "the qterminal window never appeared"
xdotool windowfocus --sync "$window"
sleep 4  # the title screen, after zelvane has asked the terminal what it is
xdotool key x
sleep 1
xdotool key Escape
for _ in $(seq 50); do [ -s "$work/status.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/status.txt" 2>/dev/null)" = 1 ] || fail "zelvane did not end with status 1"
sleep 1
import -window root "$work/shown.png"

# The brightest pixel of each screen row of the terminal's text area (left of the scroll bar).
brightest() { convert "$work/shown.png" -crop "400x1+3+$1" -format "%[fx:maxima]" info:; }
lit() { awk -v v="$1" 'BEGIN { exit !(v > 0.2) }'; }
# "Zelvane" on row 1 and "Version 1.0" on row 2 give where text starts and the row height.
y=60  # below the menu and the tab bar
until lit "$(brightest $y)"; do y=$((y + 1)); [ $y -lt 300 ] || fail "no text found"; done
first=$y
until ! lit "$(brightest $y)"; do y=$((y + 1)); done
until lit "$(brightest $y)"; do y=$((y + 1)); [ $y -lt 400 ] || fail "no second row found"; done
row_height=$((y - first))
echo "text from y=$first, rows of $row_height pixels"
# Row 4, where the cursor stood when zelvane gave the terminal back.
for offset in $(seq 0 $((row_height - 2))); do
  line=$((first - 2 + 3 * row_height + offset))
  ! lit "$(brightest $line)" || fail "something is drawn on row 4 (pixel row $line)"
done
echo PASS
