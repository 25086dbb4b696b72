# shellcheck shell=bash disable=SC2034,SC2154  # variables shared with the scripts that source it
# What the window scripts share: their tools, a display of their own, a folder with the
# letters, the zelvane they start and how they fail.
#   source x_session.sh; needs set -u and zelvane set to the program before start_zelvane
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e_script.sh"

# Ends the script as needs_tool does unless every TOOL is installed.
need() { needs_tool "$@"; }

# Runs the script again, with the same arguments, on a display of its own: a free display
# number, WIDTHxHEIGHT, 24-bit so that a screenshot holds the exact colours. Returns at once
# when already there.
#   own_display WIDTHxHEIGHT "$@"
own_display() {
  [ -n "${ZELVANE_E2E_DISPLAY_READY:-}" ] && return
  export ZELVANE_E2E_DISPLAY_READY=1
  local size=$1
  shift
  exec xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" bash "$0" "$@"
}

pid=""      # the zelvane running, if any
helpers=()  # other processes the script started, ended with it
passed=""   # set when every step passed: the folder then goes too

fail() {
  echo "FAILED: $*"
  if [ -s "$work/stderr.txt" ]; then
    echo "zelvane's standard error:"
    cat "$work/stderr.txt"
  fi
  exit 1
}

end_session() {
  # Only the processes this script started.
  local process
  for process in "$pid" "${helpers[@]}"; do
    if [ -n "$process" ] && kill -0 "$process" 2>/dev/null; then kill "$process"; fi
  done
  end_own_processes
  if [ -n "$passed" ]; then rm -rf "$work"; else echo "screenshots and output kept in $work"; fi
}

# Makes a folder to work in, named after NAME, with GLYPHS as its zlvv1.dat, and goes there.
start_session() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-$1-e2e-XXXXXX")
  trap end_session EXIT
  cp "$2" "$work/zlvv1.dat" || fail "cannot copy $2"
  cd "$work" || fail "cannot enter $work"
}

# Starts zelvane in the background with ARGS and waits for a visible window whose title
# matches TITLE, then focuses it; sets pid and wid.
#   start_zelvane TITLE ARGS...
start_zelvane() {
  local title=$1
  shift
  "$zelvane" "$@" >stdout.txt 2>stderr.txt &
  pid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
  [ -n "$wid" ] || fail "no window titled as $title appeared within 10 s"
  # Without a window manager, keys reach only a window focused first.
  timeout 10 xdotool windowfocus --sync "$wid" || fail "could not focus the window"
}

# Takes a screenshot as NAME.png, with the window's place in X Y WIDTH HEIGHT.
shot() {
  WIDTH="" HEIGHT="" X="" Y=""
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  import -window root "$1.png" 2>/dev/null
}

# Takes screenshots as NAME.png until CHECK accepts one, for up to 10 s. CHECK is a command
# run after each screenshot, with X Y WIDTH HEIGHT the window's place then; what it writes goes
# to NAME.log, shown when it never accepts.
#   shows NAME CHECK...
shows() {
  local name=$1 deadline=$((SECONDS + 10))
  shift
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "zelvane ended before showing the $name"
    shot "$name" && "$@" >"$name.log" 2>&1 && return
    if ((SECONDS >= deadline)); then
      cat "$name.log"
      fail "the window did not show the $name"
    fi
    sleep 0.2
  done
}

# Waits up to 10 s for the window's inside to be SIZE (WIDTHxHEIGHT); WHAT names it if not.
#   size_becomes SIZE WHAT
size_becomes() {
  local deadline=$((SECONDS + 10))
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "${WIDTH}x$HEIGHT" = "$1" ] && return
    ((SECONDS < deadline)) || fail "$2 is ${WIDTH}x$HEIGHT, not $1"
    sleep 0.1
  done
}

# Waits up to 10 s for the window's title to match the extended REGEX, which leaves its groups
# in BASH_REMATCH; fails naming WHAT's title if not.
#   title_matches REGEX WHAT
title_matches() {
  local deadline=$((SECONDS + 10))
  until [[ $(xdotool getwindowname "$wid") =~ $1 ]]; do
    ((SECONDS < deadline)) || fail "no $2's title: \"$(xdotool getwindowname "$wid")\""
    sleep 0.1
  done
}

# Waits up to 10 s for zelvane to end after WHAT; sets status.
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

# Starts openbox and waits until it manages the screen: a window that maps while the window
# manager starts up may be left unshown. No decorations, so that a screenshot's window is the
# program's inside alone; no key bindings, so that every key reaches the window.
start_openbox() {
  cat >"$work/openbox.xml" <<'EOF'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><keepBorder>no</keepBorder></theme>
  <applications><application class="*"><decor>no</decor></application></applications>
</openbox_config>
EOF
  openbox --sm-disable --config-file "$work/openbox.xml" >"$work/openbox.txt" 2>&1 &
  helpers+=($!)
  local deadline=$((SECONDS + 10))
  until /usr/bin/python3 -c 'import sys; from Xlib import display; d = display.Display()
sys.exit(d.screen().root.get_full_property(d.intern_atom("_NET_SUPPORTING_WM_CHECK"), 0) is None)'
  do
    ((SECONDS < deadline)) || fail "openbox did not start within 10 s: $(cat "$work/openbox.txt")"
    sleep 0.1
  done
}
