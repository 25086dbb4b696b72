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
# Arguments that are not ours are ignored, as they always were.
expect 1 'no display to run on' -- "$zelvane" extra words

exit $((failures > 0))
