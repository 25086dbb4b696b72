#!/bin/bash
# Chords typed into the real front ends, and the PC codes that reach the program: xdotool into
# the window under Xvfb, tmux send-keys into the terminal.
#
#   e2e_keys.sh window|terminal KEY_PROBE
#
# Exit status 0 when every key gave its codes, 77 when a tool it needs is missing, 1 otherwise.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_script.sh"

front_end=$1
probe=$2

# xdotool's name, tmux's name ("-" where that side cannot send the key), the codes.
keys=(
  "Up|Up|0 72"
  "ctrl+Up|C-Up|0 141"
  "alt+Up|M-Up|0 152"
  "ctrl+Down|C-Down|0 145"
  "alt+Left|M-Left|0 155"
  "ctrl+Right|C-Right|0 116"
  "ctrl+Home|C-Home|0 119"
  "alt+End|M-End|0 159"
  "ctrl+Prior|C-PPage|0 132"
  "alt+Next|M-NPage|0 161"
  "Delete|DC|0 83"
  "ctrl+Delete|C-DC|0 147"
  "alt+Insert|M-IC|0 162"
  "F1|F1|0 59"
  "shift+F1|S-F1|0 84"
  # The window keeps Ctrl+F5 to save the screen, as Print Screen does.
  "-|C-F5|0 98"
  "alt+F5|M-F5|0 108"
  "shift+F11|S-F11|0 135"
  "alt+F12|M-F12|0 140"
  "shift+Tab|BTab|0 15"
  "ctrl+Tab|-|0 148"
  "alt+Tab|M-Tab|0 165"
  "alt+1|M-1|0 120"
  "alt+0|M-0|0 129"
  "alt+minus|M--|0 130"
  "alt+x|M-x|0 45"
  "ctrl+c|C-c|3"
  "ctrl+minus|C-_|31"
  "ctrl+2|C-Space|0 3"
  "ctrl+BackSpace|-|127"
  "BackSpace|BSpace|8"
  "alt+BackSpace|M-BSpace|0 14"
  "ctrl+Return|-|10"
  "-|M-Enter|0 28"
  # The window's own: full screen, never the program's.
  "alt+Return|-|"
  "KP_Begin|-|0 76"
  "ctrl+1|-|"
  "a|a|97"
  "shift+a|A|65"
  "eacute|é|130"
)

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-keys-e2e-XXXXXX")
codes=$work/codes.txt
expected=$work/expected.txt
# The window's first key, typed to see that it has the focus.
[ "$front_end" = window ] && echo 97 >"$expected"
for entry in "${keys[@]}"; do
  IFS='|' read -r xkey tkey want <<<"$entry"
  name=$xkey
  [ "$front_end" = terminal ] && name=$tkey
  [ "$name" = "-" ] && continue
  [ -n "$want" ] && echo "$want" >>"$expected"
done
echo end >>"$expected"

compare() {
  if diff -u "$expected" "$codes" >"$work/diff.txt"; then
    echo "ok: every key gave its codes in the $front_end"
    rm -rf "$work"
    return 0
  fi
  echo "FAILED: the $front_end gave other codes (expected, then got):"
  cat "$work/diff.txt"
  echo "kept in $work"
  return 1
}

if [ "$front_end" = window ]; then
  if [ -z "${ZELVANE_E2E_DISPLAY_READY:-}" ]; then
    needs_tool xvfb-run xdotool
    export ZELVANE_E2E_DISPLAY_READY=1
    rm -rf "$work"
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" "$@"
  fi
  # xdotool types a keysym the keymap lacks by remapping a key for a moment; a window that
  # reads the key after the mapping is put back loses it. A key of its own for é, first.
  /usr/bin/python3 - <<'PY' || { echo "FAILED: could not map a key to eacute"; exit 1; }
from Xlib import XK, display
d = display.Display()
low, high = d.display.info.min_keycode, d.display.info.max_keycode
mapping = d.get_keyboard_mapping(low, high - low + 1)
free = next(low + i for i, syms in enumerate(mapping) if not any(syms))
eacute = XK.string_to_keysym("eacute")
d.change_keyboard_mapping(free, [(eacute, XK.string_to_keysym("Eacute")) + (0,) * (len(mapping[0]) - 2)])
d.sync()
PY
  "$probe" window "$codes" >"$work/stdout.txt" 2>"$work/stderr.txt" &
  pid=$!
  trap 'if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi; end_own_processes' EXIT
  # Focusing a window that is named but not yet mapped fails (BadMatch): wait until it shows.
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zelvane$' | head -n 1)
  [ -n "$wid" ] || { echo "FAILED: no window appeared"; cat "$work/stderr.txt"; exit 1; }
  # Without a window manager, keys reach only a window focused first.
  timeout 10 xdotool windowfocus --sync "$wid" || { echo "FAILED: could not focus"; exit 1; }
  # SDL reads the keyboard's state when it takes in the focus: a chord typed before then would
  # lend its Ctrl or Alt to earlier keys. One key, and its code arriving, shows it has.
  xdotool key a
  for _ in $(seq 100); do
    [ -s "$codes" ] && break
    sleep 0.1
  done
  [ -s "$codes" ] || { echo "FAILED: the first key did not arrive"; exit 1; }
  for entry in "${keys[@]}"; do
    IFS='|' read -r xkey _ _ <<<"$entry"
    xdotool key "$xkey"
    sleep 0.05
  done
  xdotool key Escape
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAILED: the probe still runs after Esc"
    exit 1
  fi
  trap - EXIT
  compare
  exit
fi

source "$(dirname "${BASH_SOURCE[0]}")/../tmux_server.sh" keys
needs_tool tmux
trap stop_tmux_server EXIT
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s k \
  "env -u DISPLAY -u WAYLAND_DISPLAY '$probe' terminal '$codes'; exec sleep 600" \; \
  set -s escape-time 10
for _ in $(seq 100); do
  tmux -L "$socket" capture-pane -p -t k | grep -q "key probe ready" && break
  sleep 0.1
done
for entry in "${keys[@]}"; do
  IFS='|' read -r _ tkey _ <<<"$entry"
  [ "$tkey" = "-" ] && continue
  if [ "$tkey" = é ]; then
    tmux -L "$socket" send-keys -t k -l "$tkey"
  else
    tmux -L "$socket" send-keys -t k "$tkey"
  fi
  sleep 0.05
done
tmux -L "$socket" send-keys -t k Escape
for _ in $(seq 100); do
  grep -qx end "$codes" 2>/dev/null && break
  sleep 0.1
done
compare
