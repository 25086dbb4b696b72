#!/usr/bin/env bash
# The real zelvane in mlterm under Xvfb: the title screen in its colours. mlterm drops an SGR
# sequence with many parameters whole, colours and all.
#   mlterm_colours_e2e.sh BIN_DIR
# BIN_DIR holds zelvane and zlvv1.dat. Exit 0 passed, 1 failed, 77 skipped (no mlterm, Xvfb or
# ImageMagick).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/real_terminal.sh" "$@"
[ "${2:-}" = --inside ] || under_xvfb 1280x1024x24 mlterm xvfb-run import convert

# mlterm's own colours are black on white: a black background is the program's too.
mlterm --geometry 100x40+0+0 -e sh -c "cd '$work' && env -u DISPLAY -u WAYLAND_DISPLAY \
  '$bin_dir/zelvane'; sleep 600" &
terminal_pid=$!

# The title's letters in light blue and light cyan, its prompt in grey, all on black.
wanted="#5555FF #55FFFF #AAAAAA #000000"
for _ in $(seq 40); do
  sleep 0.5
  import -window root "$work/shown.png" 2>/dev/null || continue
  # Within the window's text (the root around it is black too).
  convert "$work/shown.png" -crop 700x480+20+10 +repage -format %c histogram:info:- \
    >"$work/colours.txt"
  missing=""
  for colour in $wanted; do grep -qF " $colour " "$work/colours.txt" || missing+=" $colour"; done
  [ -z "$missing" ] && { echo PASS; exit 0; }
done
fail "no pixel of$missing on the screen"
