#!/usr/bin/env bash
# The real zelvane in mlterm under Xvfb: the title screen in its colours. mlterm drops an SGR
# sequence with many parameters whole, colours and all.
#   mlterm_colours_e2e.sh BIN_DIR
# BIN_DIR holds zelvane and zlvv1.dat. Exit 0 passed, 1 failed, 77 skipped (no mlterm, Xvfb or
# ImageMagick).
set -euo pipefail

bin_dir=$(cd "$1" && pwd)

if [ "${2:-}" != --inside ]; then
  for tool in mlterm xvfb-run import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
  done
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$1" --inside
fi

work=$(mktemp -d)
mlterm_pid=
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  if [ -n "$mlterm_pid" ]; then kill "$mlterm_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp "$bin_dir/zlvv1.dat" "$work/"

# mlterm's own colours are black on white: a black background is the program's too.
mlterm --geometry 100x40+0+0 -e sh -c "cd '$work' && env -u DISPLAY -u WAYLAND_DISPLAY \
  '$bin_dir/zelvane'; sleep 600" &
mlterm_pid=$!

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
echo "FAIL: no pixel of$missing on the screen"
exit 1
