#!/bin/bash
# zelvane --cross-eyed in a window under Xvfb: its title says so, its picture hides the letters
# at the period + 5, zelvane-reveal finds them in a screenshot of the window, and Scroll Lock
# shows them over the picture and then the picture again without ending the done prompt.
#
#   e2e_reveal.sh ZELVANE ZELVANE_REVEAL REVEAL_CHECK ZLVV1.DAT
#
# Exit status 0 when every step passed, 77 when a tool it needs is missing, 1 otherwise.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

need xvfb-run xdotool import convert
own_display 1600x1200 "$@"

zelvane=$1
reveal=$2
check=$3
glyphs=$4
start_session reveal "$glyphs"
export SDL_AUDIODRIVER=dummy
# In a sanitizer build the display libraries' own leaks at exit would be reported on stderr.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

start_zelvane '^Zelvane - cross-eyed$' --cross-eyed
echo "ok: the title says cross-eyed"

# Waits up to 10 s for the checker to accept a screenshot: expect NAME CHECK ARG.
expect() {
  shows "$1" checked "$@"
  echo "ok: $1"
}
# The checker on the screenshot: checked NAME CHECK ARG.
checked() { "$check" "$2" "$3" "$1.png" "$X" "$Y" "$WIDTH" "$HEIGHT"; }

xdotool key a
sleep 0.5
xdotool key --delay 40 W E B Return
expect picture letters 5
title=$(xdotool getwindowname "$wid")
[[ $title =~ ^Zelvane\ -\ seed\ [0-9]+\ -\ cross-eyed$ ]] || fail "the picture's title is \"$title\""
echo "ok: title \"$title\""

# The tool, given the window as a screenshot saves it.
convert picture.png -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage window.png || fail "cannot crop"
found=$("$reveal" window.png) || fail "zelvane-reveal failed on the window: $found"
[[ $found =~ ", scale "[0-9]+", period 106, letters at period + 5"$ ]] ||
  fail "zelvane-reveal on the window says: $found"
echo "ok: zelvane-reveal on the window: $found"

xdotool key Scroll_Lock
expect revealed revealed picture.png
xdotool key Scroll_Lock
expect picture-again same picture.png
# Had Scroll Lock reached the program, the done prompt would have ended at the first press.
sleep 0.5
expect still-the-picture same picture.png

xdotool key space
sleep 0.5
shot dialog
"$check" same picture.png dialog.png "$X" "$Y" "$WIDTH" "$HEIGHT" 2>/dev/null &&
  fail "a key at the done prompt did not end it"
echo "ok: a key then ends the done prompt"
xdotool key Escape
ended ESC
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
echo "ok: ESC ends it with status 1"
passed=1
