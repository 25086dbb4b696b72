#!/usr/bin/env bash
# The real zelvane in Konsole under Xvfb: the title in the PC's colours, the dialog at 80 x 24,
# arrows, Delete, Insert and function keys as letters, the picture exact to the pixel, a
# resize to too few cells and to 80 x 25, and the terminal given back: Konsole draws a stray
# CAN byte as a grey block, and loses the shell's lines if the screen is cleared over them.
#   konsole_e2e.sh BIN_DIR
# BIN_DIR holds zelvane, zlvv1.dat and zelvane_terminal_picture_check. Exit 0 passed, 1
# failed, 77 skipped (no konsole, Xvfb, xdotool, ImageMagick or Python's PIL).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/real_terminal.sh" "$@"
[ "${2:-}" = --inside ] || under_xvfb 1280x1024x24 konsole xvfb-run xdotool import python3-pil
source "$(dirname "${BASH_SOURCE[0]}")/desktop_terminal.sh"

# Its own settings in a home of its own; no size hint over the text while it resizes; a font
# large enough for 640 x 480 pixels in 80 x 23 cells.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=xcb konsole --separate --hide-menubar --hide-tabbar --nofork \
  -p TerminalColumns=80 -p TerminalRows=24 -p ShowTerminalSizeHint=false \
  -p BlinkingCursorEnabled=false -p "Font=DejaVu Sans Mono,14" -e sh "$work/run.sh" >"$work/konsole.log" 2>&1 &
terminal_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --class konsole | head -1)
[ -n "$window" ] || fail "the konsole window never appeared"
xdotool windowfocus --sync "$window"

start_zelvane
eval "$(xdotool getwindowgeometry --shell "$window")"
check_title_colours
xdotool key x
sleep 1
# Up is H, Delete S (0, 83), F7 A (0, 65).
picture_from HSA Up Delete F7
picture_gone
# shellcheck disable=SC2153  # WIDTH and HEIGHT from getwindowgeometry --shell
resized_and_back "xdotool windowsize $window $((WIDTH - 200)) $((HEIGHT - 200))" \
  "xdotool windowsize $window $WIDTH $((HEIGHT + cell_h))"
# At 80 x 25 now: Insert is R, Left K, F10 D.
picture_from RKD Insert Left F10
picture_gone
ended_and_given_back
shell_lines_kept shift+Page_Up shift+Page_Up shift+Page_Up shift+Page_Up
echo PASS
