#!/bin/bash
# zelvane --cross-eyed in a window under Xvfb: its title says so, its picture hides the letters
# at the period + 5, zelvane-reveal finds them in a screenshot of the window, and Scroll Lock
# shows them over the picture and then the picture again without ending the done prompt.
#
#   e2e_reveal.sh ZELVANE ZELVANE_REVEAL REVEAL_CHECK ZLVV1.DAT
#
# Exit status 0 when every step passed, 77 when a tool it needs is missing, 1 otherwise.
set -u

if [ -z "${ZELVANE_E2E_DISPLAY_READY:-}" ]; then
  for tool in xvfb-run xdotool import convert; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  export ZELVANE_E2E_DISPLAY_READY=1
  # A free display number of its own; 24-bit so the screenshot holds the exact colours.
  exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" bash "$0" "$@"
fi

zelvane=$1
reveal=$2
check=$3
glyphs=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-reveal-e2e-XXXXXX")
pid=""
passed=""

cleanup() {
  # Only the process this script started.
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  if [ -n "$passed" ]; then rm -rf "$work"; else echo "screenshots and output kept in $work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  if [ -s "$work/stderr.txt" ]; then
    echo "zelvane's standard error:"
    cat "$work/stderr.txt"
  fi
  exit 1
}

cp "$glyphs" "$work/zlvv1.dat" || fail "cannot copy $glyphs"
cd "$work" || fail "cannot enter $work"
export SDL_AUDIODRIVER=dummy
# In a sanitizer build the display libraries' own leaks at exit would be reported on stderr.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$zelvane" --cross-eyed >stdout.txt 2>stderr.txt &
pid=$!
wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zelvane - cross-eyed$' | head -n 1)
[ -n "$wid" ] || fail "no window titled \"Zelvane - cross-eyed\" appeared within 10 s"
echo "ok: the title says cross-eyed"
# Without a window manager, keys reach only a window focused first.
timeout 10 xdotool windowfocus --sync "$wid" || fail "could not focus the window"

# Takes a screenshot as NAME.png, with the window's place in X Y WIDTH HEIGHT.
shot() {
  WIDTH="" HEIGHT="" X="" Y=""
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  import -window root "$1.png" 2>/dev/null
}

# Waits up to 10 s for the checker to accept a screenshot: expect NAME CHECK ARG.
expect() {
  local name=$1 deadline=$((SECONDS + 10))
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "zelvane ended before showing the $name"
    if shot "$name" && "$check" "$2" "$3" "$name.png" "$X" "$Y" "$WIDTH" "$HEIGHT" 2>"$name.log"
    then
      echo "ok: $name"
      return
    fi
    if ((SECONDS >= deadline)); then
      cat "$name.log"
      fail "the window did not show the $name"
    fi
    sleep 0.2
  done
}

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
deadline=$((SECONDS + 10))
while kill -0 "$pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "zelvane still running 10 s after ESC"
  sleep 0.1
done
wait "$pid"
status=$?
pid=""
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
echo "ok: ESC ends it with status 1"
passed=1
