#!/bin/bash
# The real zelvane in a window under Xvfb: keys typed with xdotool, screens read back from
# screenshots, the title, full screen, Print Screen's files, the bell's samples, the exit status
# and what it leaves on standard output; then a second run closed as a window manager closes a
# window.
#
#   e2e_window.sh ZELVANE SHOT_CHECK ZLVV1.DAT CLOSE_WINDOW.PY ZELVANE_RENDER
#
# Exit status 0 when every step passed, 77 when a tool it needs is missing, 1 otherwise.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

need xvfb-run xdotool import openbox python3-xlib
# Wider than 4:3, so that full screen has to keep the picture's shape.
own_display 1920x1200 "$@"

zelvane=$1
check=$2
glyphs=$3
close_window=$4
render=$5
start_session window "$glyphs"
any_title='^Zelvane( - .*)?$'

# The disk driver writes what the device plays, silence included.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/bell.raw"
start_zelvane "$any_title"

# Waits up to 10 s for the window to show what the checker accepts: expect NAME MODE [BANDS].
expect() {
  shows "$1" checked "$@"
  echo "ok: $1 in a ${WIDTH}x$HEIGHT window"
}
# The checker on the screenshot: checked NAME MODE [BANDS].
checked() { "$check" "$2" "$1.png" "$X" "$Y" "$WIDTH" "$HEIGHT" "${@:3}"; }

# Moved to the corner first, so that the larger size stays on the screen.
resize() {
  xdotool windowmove "$wid" 20 20 && xdotool windowsize "$wid" "$1" "$2" ||
    fail "could not resize the window to $1x$2"
}

expect title title
xdotool key a
expect dialog dialog
# Rejected in the first slot, and rung on its way through the cell.
xdotool key ctrl+g
resize 1000 700
expect dialog-resized dialog
xdotool key --delay 40 H space I Return
expect picture picture 2
title=$(xdotool getwindowname "$wid")
[[ $title =~ ^Zelvane\ -\ seed\ ([0-9]+)$ ]] || fail "the picture's title is \"$title\""
seed=${BASH_REMATCH[1]}
((seed <= 65535)) || fail "the title's seed $seed is beyond 16 bits"
echo "ok: title \"$title\""
resize 1500 1150
expect picture-resized picture 2

# Waits up to 10 s for the title to be $1.
title_becomes() {
  local deadline=$((SECONDS + 10))
  until [ "$(xdotool getwindowname "$wid")" = "$1" ]; do
    ((SECONDS < deadline)) || fail "the title is \"$(xdotool getwindowname "$wid")\", not \"$1\""
    sleep 0.1
  done
}

# Print Screen twice: zelvane-render's file of that seed each time, the second under a new name.
# The key is not the program's: at the done prompt it would end the picture.
saved=zelvane-$seed-H_I
"$render" --seed "$seed" --glyphs zlvv1.dat -o render.png "H I" >render.txt 2>&1 ||
  fail "zelvane-render failed: $(cat render.txt)"
for name in "$saved.png" "$saved-2.png"; do
  xdotool key Print
  title_becomes "$title - saved $name"
  cmp -s "$name" render.png || fail "$name is not the file zelvane-render writes for seed $seed"
  echo "ok: Print Screen saved $name, zelvane-render's file for seed $seed"
done
cmp -s "$saved.png" render.png || fail "the second Print Screen changed $saved.png"
sleep 0.3
expect picture-after-print-screen picture 2
xdotool key space
expect dialog-again dialog
ls zelvane-*.png >saved.txt
[ "$(wc -l <saved.txt)" -eq 2 ] || fail "Print Screen left other files: $(cat saved.txt)"
[ "$(xdotool getwindowname "$wid")" = Zelvane ] || fail "the dialog's title still names a seed"
xdotool key Escape

ended ESC
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
echo "ok: exit status 1"
if ! grep -qx "Zelvane" stdout.txt || ! grep -qx "Version 1.0" stdout.txt; then
  echo "standard output:"
  cat stdout.txt
  fail "the exit screen is not on standard output"
fi
echo "ok: the exit screen on standard output"
# A beep of about half a second at 44.1 kHz: some 21,000 samples at +A or -A, two bytes each
# and neither of them zero.
sounding=$(tr -d '\000' <bell.raw | wc -c)
((sounding >= 40000)) || fail "the bell wrote $sounding bytes that are not silence"
echo "ok: the bell sounded ($sounding bytes of samples not silence)"
unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE

# A cross-eyed picture saved with Print Screen says so in its name, and is the file
# zelvane-render --cross-eyed writes.
start_zelvane "$any_title" --cross-eyed
title_becomes "Zelvane - cross-eyed"
xdotool key a
sleep 0.3
xdotool key --delay 40 H space I Return
title_matches '^Zelvane - seed ([0-9]+) - cross-eyed$' "cross-eyed picture"
seed=${BASH_REMATCH[1]}
saved=zelvane-$seed-H_I-cross-eyed.png
xdotool key Print
title_becomes "Zelvane - seed $seed - cross-eyed - saved $saved"
"$render" --cross-eyed --seed "$seed" --glyphs zlvv1.dat -o render-cross-eyed.png "H I" \
  >render.txt 2>&1 || fail "zelvane-render --cross-eyed failed: $(cat render.txt)"
cmp -s "$saved" render-cross-eyed.png ||
  fail "$saved is not the file zelvane-render --cross-eyed writes for seed $seed"
echo "ok: Print Screen saved $saved, zelvane-render --cross-eyed's file for seed $seed"
xdotool key space
title_becomes "Zelvane - cross-eyed"
xdotool key Escape
ended ESC

# Under a window manager, as full screen needs one: Alt+Enter there and back, then the window
# closed from the window manager while the dialog shows: the user left, nothing is printed.
# In a sanitizer build the display libraries' own leaks at exit would be reported on stderr.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_openbox
start_zelvane "$any_title"
expect title-2 title
xdotool key a
expect dialog-2 dialog
xdotool key --delay 40 H space I Return
expect picture-2 picture 2
eval "$(xdotool getwindowgeometry --shell "$wid")"
windowed=${WIDTH}x$HEIGHT
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# Alt+Enter is not the program's key either: the picture stays through both.
xdotool key alt+Return
size_becomes "${screen_w}x$screen_h" "the full screen window"
sleep 0.3
expect picture-full-screen picture 2
echo "ok: Alt+Enter made the window ${screen_w}x$screen_h, the screen's size"
xdotool key alt+Return
size_becomes "$windowed" "the window after Alt+Enter again"
sleep 0.3
expect picture-windowed-again picture 2
echo "ok: Alt+Enter again gave back the $windowed window"
xdotool key space
expect dialog-3 dialog
/usr/bin/python3 "$close_window" "$wid" || fail "could not ask the window to close"
ended "WM_DELETE_WINDOW"
[ "$status" -eq 1 ] || fail "exit status $status after the window was closed, not 1"
if [ -s stdout.txt ] || [ -s stderr.txt ]; then
  echo "standard output:"
  cat stdout.txt
  fail "a closed window left output behind"
fi
echo "ok: closing the window ends with status 1 and prints nothing"
passed=1
