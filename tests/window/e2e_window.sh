#!/bin/bash
# The real zelvane in a window under Xvfb: keys typed with xdotool, screens read back from
# screenshots, the title, the bell's samples, the exit status and what it leaves on standard
# output; then a second run closed as a window manager closes a window.
#
#   e2e_window.sh ZELVANE SHOT_CHECK ZLVV1.DAT CLOSE_WINDOW.PY
#
# Exit status 0 when every step passed, 77 when a tool it needs is missing, 1 otherwise.
set -u

if [ -z "${ZELVANE_E2E_DISPLAY_READY:-}" ]; then
  for tool in xvfb-run xdotool import; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  if ! /usr/bin/python3 -c "import Xlib" 2>/dev/null; then
    echo "skipped: python3-xlib is not installed"
    exit 77
  fi
  export ZELVANE_E2E_DISPLAY_READY=1
  # A free display number of its own; 24-bit so the screenshot holds the exact colours.
  exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" bash "$0" "$@"
fi

zelvane=$1
check=$2
glyphs=$3
close_window=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-window-e2e-XXXXXX")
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

# Starts zelvane in the background; sets pid and wid.
start() {
  "$zelvane" >stdout.txt 2>stderr.txt &
  pid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zelvane$' | head -n 1)
  [ -n "$wid" ] || fail "no window titled Zelvane appeared within 10 s"
  # Without a window manager, keys reach only a window focused first.
  timeout 10 xdotool windowfocus --sync "$wid" || fail "could not focus the window"
}

# Waits up to 10 s for zelvane to end; sets status.
ended() {
  local deadline=$((SECONDS + 10))
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "zelvane still running 10 s after $1"
    sleep 0.1
  done
  wait "$pid"
  status=$?
  pid=""
}

# The disk driver writes what the device plays, silence included.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/bell.raw"
start

# Waits up to 10 s for the window to show what the checker accepts: expect NAME MODE [BANDS].
expect() {
  local name=$1 deadline=$((SECONDS + 10))
  shift
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "zelvane ended before showing the $name"
    local WIDTH="" HEIGHT="" X="" Y=""
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    if import -window root "$name.png" 2>/dev/null &&
      "$check" "$1" "$name.png" "$X" "$Y" "$WIDTH" "$HEIGHT" "${@:2}" 2>"$name.log"; then
      echo "ok: $name in a ${WIDTH}x$HEIGHT window"
      return
    fi
    if ((SECONDS >= deadline)); then
      cat "$name.log"
      fail "the window did not show the $name"
    fi
    sleep 0.2
  done
}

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
xdotool key space
expect dialog-again dialog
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

# Closed from the window manager while the dialog shows: the user left, nothing is printed.
# In a sanitizer build the display libraries' own leaks at exit would be reported on stderr.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start
expect title-2 title
xdotool key a
expect dialog-2 dialog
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
