#!/usr/bin/env bash
# The real zelvane in foot, a Wayland terminal, in weston's kiosk shell shown in an X window
# under Xvfb: the title in the PC's colours, the dialog at 80 x 24 and 80 x 25, arrows,
# Delete, Insert and function keys as letters, the sixel picture exact to the pixel, a resize
# (the font made larger, then as it was) and the terminal given back.
#   foot_e2e.sh BIN_DIR
# BIN_DIR holds zelvane, zlvv1.dat and zelvane_terminal_picture_check. Exit 0 passed, 1
# failed, 77 skipped (no foot, weston, Xvfb, xdotool, ImageMagick or Python's PIL).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/real_terminal.sh" "$@"
[ "${2:-}" = --inside ] || under_xvfb 1280x1024x24 foot weston xvfb-run xdotool import python3-pil
source "$(dirname "${BASH_SOURCE[0]}")/desktop_terminal.sh"

# The compositor's one output is 800 x 600 pixels, and kiosk shell gives foot all of it: in
# cells of 10 x 24 pixels, 80 x 25, or 80 x 24 with 12 pixels of padding above and below.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --width=800 --height=600 --socket=wayland-zelvane \
  --idle-time=0 --shell=kiosk-shell.so >"$work/weston.log" 2>&1 &
weston_pid=$!
# shellcheck disable=SC2317  # run by the trap
cleanup_more() { kill "$weston_pid" 2>/dev/null || true; }
window=$(timeout 20 xdotool search --sync --onlyvisible --class weston | head -1)
[ -n "$window" ] || fail "the weston window never appeared"
xdotool windowfocus --sync "$window"
# weston draws the pointer over what it shows, the centred picture included: into the padding below the last row.
xdotool mousemove --window "$window" 799 599
start_foot() {
  WAYLAND_DISPLAY=wayland-zelvane foot --config=/dev/null -o font=monospace:size=12 \
    -o "pad=$1" -o cursor.blink=no -o scrollback.indicator-position=none sh "$2" >"$work/foot.log" 2>&1 &
  terminal_pid=$!
}

start_foot 0x12 "$work/run.sh"
start_zelvane
if [ "$cell_w" != 10 ] || [ "$cell_h" != 24 ]; then fail "foot's cells are $cell_w x $cell_h pixels"; fi
check_title_colours
xdotool key x
sleep 1
# Up is H, Delete S (0, 83), F7 A (0, 65).
picture_from HSA Up Delete F7
picture_gone
resized_and_back "xdotool key ctrl+plus ctrl+plus" "xdotool key ctrl+0"
# Insert is R, Left K, F10 D.
picture_from RKD Insert Left F10
picture_gone
ended_and_given_back
shell_lines_kept shift+Page_Up shift+Page_Up shift+Page_Up shift+Page_Up

# 80 x 25: the same font without the padding, in a foot of its own.
kill "$terminal_pid"
wait "$terminal_pid" 2>/dev/null || true
cat >"$work/run25.sh" <<SCRIPT
cd '$work'
for try in \$(seq 50); do [ "\$(stty size)" = "25 80" ] && break; sleep 0.1; done
stty size > cells25.txt
env -u DISPLAY -u WAYLAND_DISPLAY '$bin_dir/zelvane'
echo \$? > status25.txt
exec sleep 600
SCRIPT
start_foot 0x0 "$work/run25.sh"
for _ in $(seq 100); do [ -s "$work/cells25.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/cells25.txt" 2>/dev/null)" = "25 80" ] || fail "the second foot is not 80 x 25"
sleep 2
check_title_colours
xdotool key x
sleep 1
# F8 is B (0, 66), F9 C (0, 67).
picture_from "B C" F8 space F9
picture_gone
xdotool key Escape
for _ in $(seq 50); do [ -s "$work/status25.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/status25.txt" 2>/dev/null)" = 1 ] || fail "zelvane at 80 x 25 did not end with status 1"
echo PASS
