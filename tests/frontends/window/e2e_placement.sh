#!/bin/bash
# The picture as a person sees it in the window, at several window sizes and in full screen on
# a screen of the given size: each screenshot is cut out and must be zelvane-render's picture
# of the title's seed with every picture column on the same whole number of screen columns,
# the largest such that fits, at 4:3; zelvane-reveal must find the letters in it. A window
# smaller than the picture at one pixel each shows a part of it at one pixel each, says so in
# its title and pans when dragged; under a window manager the window cannot be made that small.
#
#   e2e_placement.sh SCREEN ZELVANE ZELVANE_RENDER ZELVANE_REVEAL ZLVV1.DAT PLACED_PICTURE.PY
#                    SIZE...
#
# SCREEN and each SIZE are WIDTHxHEIGHT. Exit status 0 when every step passed, 77 when a tool
# it needs is missing, 1 otherwise.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

need xvfb-run xdotool import openbox python3-xlib python3-pil
own_display "$1" "$@"

screen=$1
zelvane=$2
render=$3
reveal=$4
glyphs=$5
placed=$6
shift 6
sizes=("$@")
start_session placement "$glyphs"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The largest whole scale at which 640 x 480 fits in WIDTH x HEIGHT; 0 when not even 1 does.
largest_scale() {
  local k=0
  while ((640 * (k + 1) <= $1 && 480 * (k + 1) <= $2)); do k=$((k + 1)); done
  echo "$k"
}

# Looks for the picture in screenshots until it shows as wanted: see NAME [--whole]. Prints
# what placed_picture found; leaves the cut-out in NAME-cut.png.
see() {
  shows "$1" placed_as "$@"
  cat "$1.log"
}
# placed_picture on the screenshot: placed_as NAME [--whole].
placed_as() {
  /usr/bin/python3 "$placed" "$1.png" picture.png "$X" "$Y" "$WIDTH" "$HEIGHT" --cut "$1-cut.png" \
    "${@:2}"
}

# The picture shown whole at the largest whole scale, centred, and its letters found by
# zelvane-reveal.
whole_at_largest_scale() {
  local name=$1 found k x y deadline=$((SECONDS + 10))
  k=$(largest_scale "$WIDTH" "$HEIGHT")
  x=$(((WIDTH - 640 * k) / 2))
  y=$(((HEIGHT - 480 * k) / 2))
  # A screenshot taken between the resize and the redraw still shows the last placement,
  # which may have the same scale: only the new size's centre tells the redraw came.
  until found=$(see "$name" --whole) && [[ $found =~ ^scale\ $k,\ [0-9]+\ columns\ at\ $x,$y, ]]
  do
    ((SECONDS < deadline)) || fail "$name: $found; the largest whole scale is $k, centred at $x,$y"
    sleep 0.2
  done
  local letters
  letters=$("$reveal" "$name-cut.png" 2>&1) || fail "zelvane-reveal failed on $name: $letters"
  [[ $letters =~ ", scale $k, period 106, letters at period - 5"$ ]] ||
    fail "zelvane-reveal on $name says: $letters"
  echo "ok: ${WIDTH}x$HEIGHT: $found; zelvane-reveal: ${letters#*: }"
}

start_zelvane '^Zelvane$'
xdotool key a
sleep 0.3
xdotool key --delay 40 W E B Return
title_matches '^Zelvane - seed ([0-9]+)' picture
seed=${BASH_REMATCH[1]}
"$render" --seed "$seed" --glyphs zlvv1.dat -o picture.png WEB >render.txt 2>&1 ||
  fail "zelvane-render failed: $(cat render.txt)"

for size in "${sizes[@]}"; do
  xdotool windowmove "$wid" 0 0 && xdotool windowsize "$wid" "${size%x*}" "${size#*x}" ||
    fail "could not resize the window to $size"
  size_becomes "$size" "the window"
  if (($(largest_scale "${size%x*}" "${size#*x}") > 0)); then
    whole_at_largest_scale "window-$size"
    continue
  fi
  # Smaller than one pixel each: a part of the picture, one pixel each, and a title that says so.
  found=$(see "window-$size") || fail "$found"
  [[ $found =~ ^scale\ 1, ]] || fail "window $size: $found, not one pixel each"
  [[ $(xdotool getwindowname "$wid") == *"larger than the window"* ]] ||
    fail "the $size window's title does not say the picture is larger: $(xdotool getwindowname "$wid")"
  echo "ok: $size: $found; the title says so"
  # Dragged up and left, the rest comes into view.
  before=$found
  xdotool mousemove --window "$wid" 300 300 mousedown 1 mousemove --window "$wid" 250 250 \
    mouseup 1
  deadline=$((SECONDS + 10))
  until found=$(see "window-$size-dragged") && [ "$found" != "$before" ]; do
    ((SECONDS < deadline)) || fail "dragging the $size window did not move the picture: $found"
    sleep 0.2
  done
  echo "ok: dragged: $found"
done

# Under a window manager: the window keeps the picture's size at one pixel each at least, and
# full screen uses the largest whole scale.
start_openbox
sleep 0.5
timeout 10 xdotool windowfocus --sync "$wid" || fail "could not focus the window"
xdotool windowsize "$wid" 500 300
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"
((WIDTH >= 640 && HEIGHT >= 480)) ||
  fail "under a window manager the window became ${WIDTH}x$HEIGHT, smaller than 640x480"
echo "ok: asked for 500x300, the window stays ${WIDTH}x$HEIGHT"
whole_at_largest_scale "window-at-least"

xdotool key alt+Return
size_becomes "$screen" "the full screen window"
whole_at_largest_scale "full-screen"
xdotool key alt+Return
sleep 0.3
xdotool key space
sleep 0.3
xdotool key Escape
ended ESC
passed=1
