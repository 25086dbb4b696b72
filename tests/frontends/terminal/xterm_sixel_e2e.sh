#!/usr/bin/env bash
# The real zelvane in xterm as a VT340 (sixel) under Xvfb: the picture at the done prompt must
# be on the screen pixel for pixel, and gone again after the next key. With "tmux", zelvane
# runs in a tmux pane that fills the xterm, and the picture goes through tmux's passthrough.
# With "tmux-variable", zelvane runs in the xterm with the TMUX variable a terminal started
# from a tmux shell inherits: the picture must still go to xterm as it is, not wrapped. With
# "slow-link", every byte each way arrives 200 ms late (a 400 ms round trip, as over SSH).
# With "nested-tmux", that pane runs a second tmux whose pane runs zelvane: the picture goes
# through both passthroughs.
# With "default-size", xterm opens as it does by default (80 x 24 cells of its 6 x 13 font,
# too few pixels) but obeys a program's size requests (allowWindowOps): zelvane asks for
# room, the picture must show at the first try, and the window have its old size after.
# With "readme-command", xterm opens as the README's command opens it, with its own font.
#   xterm_sixel_e2e.sh BIN_DIR [tmux|nested-tmux|tmux-variable|slow-link|default-size|
#                               readme-command]
# BIN_DIR holds zelvane, zlvv1.dat and zelvane_terminal_picture_check. Exit 0 passed, 1 failed,
# 77 skipped (no xterm, Xvfb, xdotool, ImageMagick's import or tmux).
set -euo pipefail

bin_dir=$(cd "$1" && pwd)
through=${2:-}
source "$(dirname "${BASH_SOURCE[0]}")/../../tmux_server.sh" sixel

if [ "${3:-}" != --inside ]; then
  tools=(xterm xvfb-run xdotool import)
  case $through in *tmux) tools+=(tmux) ;; esac
  needs_tool "${tools[@]}"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$1" "$through" --inside
fi

work=$(mktemp -d)
xterm_pid=
cleanup() {
  if [ "$through" = nested-tmux ]; then
    tmux -L "$socket-inner" kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket-inner"
  fi
  case $through in *tmux) stop_tmux_server ;; esac
  if [ -n "$xterm_pid" ]; then kill "$xterm_pid" 2>/dev/null || true; fi
  end_own_processes
  rm -rf "$work"
}
trap cleanup EXIT
cp "$bin_dir/zlvv1.dat" "$work/"
check="$bin_dir/zelvane_terminal_picture_check"

fail() {
  echo "FAIL: $*"
  exit 1
}

run="env -u DISPLAY -u WAYLAND_DISPLAY '$bin_dir/zelvane'; echo \$? > status.txt; sleep 600"
if [ "$through" = tmux ]; then
  # The pane alone fills the window, at its top left; tmux passes strings on when told to.
  printf 'set -g status off\nset -g allow-passthrough on\n' >"$work/tmux.conf"
  printf '%s\n' "cd '$work' && $run" >"$work/pane.sh"
  run="tmux -L '$socket' -f '$work/tmux.conf' new-session 'sh $work/pane.sh'"
elif [ "$through" = nested-tmux ]; then
  printf 'set -g status off\nset -g allow-passthrough on\n' >"$work/tmux.conf"
  printf '%s\n' "cd '$work' && $run" >"$work/pane.sh"
  # The inner tmux refuses to start inside another unless TMUX is taken away.
  printf '%s\n' "env -u TMUX tmux -L '$socket-inner' -f '$work/tmux.conf' new-session 'sh $work/pane.sh'" \
    >"$work/outer.sh"
  run="tmux -L '$socket' -f '$work/tmux.conf' new-session 'sh $work/outer.sh'"
elif [ "$through" = tmux-variable ]; then
  run="TMUX=/tmp/tmux-0/elsewhere,4242,0 TMUX_PANE=%3 $run"
elif [ "$through" = slow-link ]; then
  run="python3 '$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/slow_link.py' 200 $run"
fi
if [ "$through" = default-size ]; then
  looks=(-geometry +0+0 -xrm 'XTerm*allowWindowOps: true')
elif [ "$through" = readme-command ]; then
  # As the README has it, for an xterm that takes no size requests: its own font.
  looks=(-geometry 110x38+0+0)
else
  # 100 x 40 cells of DejaVu Sans Mono at 12 points: 1000 x 800 pixels, room for 640 x 480.
  looks=(-fa 'DejaVu Sans Mono' -fs 12 -geometry 100x40+0+0)
fi
xterm -ti vt340 "${looks[@]}" -T zelvane-sixel -xrm 'XTerm*numColorRegisters: 256' \
  -e sh -c "cd '$work' && '$check' window-size > pixels.txt && $run" &
xterm_pid=$!

# Only a mapped window can take the focus; one found before the map fails with BadMatch.
window=$(timeout 20 xdotool search --sync --onlyvisible --name zelvane-sixel | head -1)
[ -n "$window" ] || fail "the xterm window never appeared"
xdotool windowfocus --sync "$window"
for _ in $(seq 50); do [ -s "$work/pixels.txt" ] && break; sleep 0.1; done
read -r width height <"$work/pixels.txt" || fail "no pixel size from xterm"
echo "xterm reports $width x $height pixels"
if [ "$through" = default-size ]; then
  [ "$width" -lt 640 ] || fail "xterm opened with room for the picture already"
elif [ "$width" -lt 640 ] || [ "$height" -lt 480 ]; then
  fail "xterm is too small for the picture"
fi

sleep 1  # the title screen, after zelvane has asked xterm about pictures
first=$(date +%s)
xdotool type --delay 120 "xh i"
xdotool key Return

# The picture takes a moment to arrive; keep looking until it matches or time runs out.
shown=no
for _ in $(seq 20); do
  sleep 0.5
  import -window root "$work/shown.png"
  if "$check" shown "$work/shown.png" "$bin_dir/zlvv1.dat" "$((first - 1))" "$(date +%s)" \
    >"$work/check.txt"; then
    shown=yes
    break
  fi
done
cat "$work/check.txt"
[ $shown = yes ] || fail "the picture is not on the screen"

xdotool key space
sleep 1
import -window root "$work/gone.png"
"$check" gone "$work/gone.png" || fail "the picture is still there after the key"

xdotool key Escape
for _ in $(seq 50); do [ -s "$work/status.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/status.txt" 2>/dev/null)" = 1 ] || fail "zelvane did not end with status 1"
if [ "$through" = default-size ]; then
  # Without a window manager the window is the size the terminal reports.
  sleep 0.5
  given_back=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
  [ "$given_back" = "${width}x$height" ] ||
    fail "the window is $given_back after the end, not ${width}x$height"
  echo "the window grew for the picture and is $given_back again"
fi
echo PASS
