#!/usr/bin/env bash
# Choosing the front end by name: unknown names, and named front ends that cannot open here.
set -uo pipefail
zelvane=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS PATTERN -- COMMAND...: the command's status, and one stderr line matching PATTERN.
expect() {
  local status=$1 pattern=$2
  shift 3
  "$@" </dev/null >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$status" ] || [ "$(wc -l <"$work/err")" -ne 1 ] ||
    ! grep -Eq "$pattern" "$work/err" || [ -s "$work/out" ]; then
    echo "FAIL: $* gave status $got, stderr:"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}

unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET SDL_VIDEODRIVER ZELVANE_FRONTEND
expect 2 'unknown front end "nosuch": choose one of window, terminal' -- "$zelvane" --frontend nosuch
expect 2 'unknown front end "": choose one of window, terminal' -- "$zelvane" --frontend
expect 2 'unknown front end "x"' -- "$zelvane" --frontend=x
expect 2 'unknown front end "nosuch"' -- env ZELVANE_FRONTEND=nosuch "$zelvane"
# The option wins over the variable.
expect 1 'the terminal front end needs standard input and output to be a terminal' -- \
  env ZELVANE_FRONTEND=nosuch "$zelvane" --frontend terminal
expect 1 'the window front end needs a display server' -- "$zelvane" --frontend window
expect 1 'no display to run on' -- "$zelvane"
# Arguments that are not ours are ignored, as they always were; an option that is not ours is
# named (a typo), and the program goes on all the same.
expect 1 'no display to run on' -- "$zelvane" extra words

# expect_err STATUS STDERR -- COMMAND...: the command's status and its whole standard error.
expect_err() {
  local status=$1 expected=$2
  shift 3
  "$@" </dev/null >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$status" ] || [ "$(cat "$work/err")" != "$expected" ] || [ -s "$work/out" ]; then
    echo "FAIL: $* gave status $got, stderr:"
    cat "$work/err"
    echo "expected:"
    echo "$expected"
    failures=$((failures + 1))
  fi
}
no_display='zelvane: no display to run on: no window system answered and standard input and output are not a terminal'
expect_err 1 "zelvane: unknown option '--crosseyed' ignored (zelvane --help lists them)
$no_display" -- "$zelvane" --crosseyed
expect_err 1 "zelvane: unknown option '-x' ignored (zelvane --help lists them)
zelvane: unknown option '--cross-eyed=yes' ignored (zelvane --help lists them)
$no_display" -- "$zelvane" -x --cross-eyed=yes words --cross-eyed
# Control bytes from the command line or the environment reach the terminal escaped.
expect_err 1 "zelvane: unknown option '--\\x1b]0;owned\\x07' ignored (zelvane --help lists them)
$no_display" -- "$zelvane" $'--\e]0;owned\a'
expect_err 2 'zelvane: unknown front end "\x1b[2J": choose one of window, terminal' -- \
  "$zelvane" --frontend $'\e[2J'

# A display that does not answer: the reason, in one line, and nothing a library printed.
# SDL's failed start leaves libdbus's buffer behind, which a sanitizer build would report on
# standard error at exit; leaks of our own are still reported.
echo "leak:libdbus-1.so" >"$work/leaks.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks.supp:print_suppressions=0"
expect_err 1 'zelvane: the window front end did not open: nosuch not available' -- \
  env SDL_VIDEODRIVER=nosuch "$zelvane" --frontend window
expect_err 1 'zelvane: the window front end did not open: x11 not available (DISPLAY=:999)' -- \
  env DISPLAY=:999 "$zelvane" --frontend window
expect_err 1 'zelvane: no display to run on: no window system answered (window: x11 not available (DISPLAY=:999)) and standard input and output are not a terminal' -- \
  env DISPLAY=:999 "$zelvane"
expect_err 1 'zelvane: the window front end did not open: wayland not available (WAYLAND_DISPLAY=wayland-9)' -- \
  env -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-9 "$zelvane" --frontend window
expect_err 1 'zelvane: the window front end did not open: x11 not available (DISPLAY=\x1b]0;owned\x07)' -- \
  env DISPLAY=$'\e]0;owned\a' "$zelvane" --frontend window

exit $((failures > 0))
