#!/usr/bin/env bash
# The real zelvane in kitty under Xvfb (software OpenGL): the title in the PC's colours, the
# dialog at 80 x 24, arrows, Delete, Insert and function keys as letters, the kitty picture
# exact to the pixel, a resize to too few cells and to 80 x 25, and the terminal given back.
#   kitty_e2e.sh BIN_DIR
# BIN_DIR holds zelvane, zlvv1.dat and zelvane_terminal_picture_check. Exit 0 passed, 1
# failed, 77 skipped (no kitty, Xvfb, xdotool, ImageMagick or Python's PIL).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/real_terminal.sh" "$@"
[ "${2:-}" = --inside ] || under_xvfb 1280x1024x24 kitty xvfb-run xdotool import python3-pil
source "$(dirname "${BASH_SOURCE[0]}")/desktop_terminal.sh"

# kitty's own background unlike the program's black, so that the colours given back show.
LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o font_size=12 -o background=#202830 \
  -o cursor_blink_interval=0 -o remember_window_size=no -o initial_window_width=80c \
  -o initial_window_height=24c -o placement_strategy=top-left -T zelvane-kitty \
  sh "$work/run.sh" >"$work/kitty.log" 2>&1 &
terminal_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name zelvane-kitty | head -1)
[ -n "$window" ] || fail "the kitty window never appeared"
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"

start_zelvane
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
shell_lines_kept ctrl+shift+Home
echo PASS
