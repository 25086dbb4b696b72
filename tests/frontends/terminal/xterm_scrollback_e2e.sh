#!/usr/bin/env bash
# The real zelvane in xterm at its default 80 x 24 under Xvfb. xterm keeps nothing of a screen
# that is cleared: the shell's lines on it at the start must go up into the scrollback first.
# After zelvane ends, xterm prints all its pages (the scrollback and the screen) to a file,
# and its own black on white must be around the final screen's words.
#   xterm_scrollback_e2e.sh BIN_DIR   (ZELVANE_TEST_ROWS sets another height than 24)
# BIN_DIR holds zelvane and zlvv1.dat. Exit 0 passed, 1 failed, 77 skipped (no xterm, Xvfb,
# xdotool or ImageMagick).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/real_terminal.sh" "$@"
[ "${2:-}" = --inside ] || under_xvfb "" xterm xvfb-run xdotool import convert
# shellcheck disable=SC2317  # run by fail
fail_more() { if [ -e "$work/printed.txt" ]; then cat -n "$work/printed.txt"; fi; }

# CSI ? 11 i: print all pages, through printerCommand.
cat >"$work/run.sh" <<SCRIPT
cd '$work'
echo "shell line one"
echo "shell line two"
env -u DISPLAY -u WAYLAND_DISPLAY '$bin_dir/zelvane'
echo \$? > status.txt
printf '\033[?11i'
exec sleep 600
SCRIPT
xterm -geometry "80x${ZELVANE_TEST_ROWS:-24}+0+0" -T zelvane-scrollback \
  -xrm "XTerm*printerCommand: cat > '$work/printed.txt'" -xrm 'XTerm*printAttributes: 0' \
  -e sh "$work/run.sh" &
terminal_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name zelvane-scrollback | head -1)
[ -n "$window" ] || fail "the xterm window never appeared"
xdotool windowfocus --sync "$window"
sleep 1
xdotool key x
sleep 0.5
xdotool key Escape
for _ in $(seq 50); do [ -s "$work/status.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/status.txt" 2>/dev/null)" = 1 ] || fail "zelvane did not end with status 1"
for _ in $(seq 50); do [ -s "$work/printed.txt" ] && break; sleep 0.1; done
[ -s "$work/printed.txt" ] || fail "xterm printed nothing"
sleep 0.5
sed 's/ *$//' "$work/printed.txt" >"$work/lines.txt"
line_of() { grep -n -x "$1" "$work/lines.txt" | cut -d: -f1 | head -1 || true; }
one=$(line_of "shell line one")
two=$(line_of "shell line two")
last=$(line_of "Zelvane")
if [ -z "$one" ] || [ -z "$two" ]; then fail "the shell's lines are lost"; fi
[ -n "$last" ] || fail "the final screen is not there"
if [ "$one" -ge "$two" ] || [ "$two" -ge "$last" ]; then fail "out of order: $one, $two, $last"; fi
[ "$(line_of "Version 1.0")" = $((last + 1)) ] || fail "the final screen is not whole"

# xterm is black on white as it opens: the final screen's rows must stay white around their
# black words, not the program's black. Its first row of 6 x 13 cells, inside the 2-pixel
# border of the window at the top left.
import -window root "$work/ended.png"
white=$(convert "$work/ended.png" -crop 480x13+2+2 -fill black +opaque white -fill white \
  -opaque white -format "%[fx:mean]" info:)
echo "the first row after the end is $white white"
awk -v w="$white" 'BEGIN { exit !(w > 0.8) }' || fail "the final screen stays dark on a light xterm"
echo PASS
