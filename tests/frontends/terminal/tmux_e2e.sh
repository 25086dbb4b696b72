#!/usr/bin/env bash
# The real zelvane binary in a tmux pane of 80 x 25, on a tmux server of its own.
#   tmux_e2e.sh CASE BIN_DIR
# BIN_DIR holds zelvane, zlvv1.dat and zelvane_terminal_capture_cells. Exit 0 passed, 1 failed,
# 77 skipped (no tmux).
set -euo pipefail

case_name=$1
bin_dir=$(cd "$2" && pwd)

source "$(dirname "${BASH_SOURCE[0]}")/../../tmux_server.sh" test
needs_tool tmux
work=$(mktemp -d)
cleanup() {
  stop_tmux_server
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*"
  echo "--- screen ---"
  tmux -L "$socket" capture-pane -p -t z 2>/dev/null | cat -n || true
  exit 1
}

# Starts the pane: zelvane in $work, then its status and the terminal modes it left.
start() {
  # shellcheck disable=SC2016  # expanded by the pane's shell, not here
  local run=${1:-'"$ZELVANE"'}
  tmux -L "$socket" -f /dev/null new-session -d -x "${columns:-80}" -y "${rows:-25}" -s z \
    "env -u DISPLAY -u WAYLAND_DISPLAY ZELVANE='$bin_dir/zelvane' \
     sh -c 'cd \"$work\" && $run; echo \"status=\$?\"; stty -a > stty.txt; exec sleep 600'" \; \
    set -s escape-time 10 \; set -g scroll-on-clear "${scroll_on_clear:-on}"
}

screen() { tmux -L "$socket" capture-pane -p -t z; }
row() { screen | sed -n "${1}p"; }
keys() { tmux -L "$socket" send-keys -t z "$@"; }
pane() { tmux -L "$socket" display -p -t z "$1"; }

wait_for() {
  local text=$1
  for _ in $(seq 100); do
    screen | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  fail "\"$text\" never appeared"
}

expect_row() {
  local got
  got=$(row "$1")
  [ "$got" = "$2" ] || fail "row $1 is \"$got\", expected \"$2\""
}

repeat() { local out=""; for _ in $(seq "$2"); do out+=$1; done; printf '%s' "$out"; }
spaces() { repeat " " "$1"; }

# The colours (foreground/background) of columns FIRST to LAST of ROW, one line per pair.
expect_colours() {
  local got
  got=$(tmux -L "$socket" capture-pane -p -e -t z | "$bin_dir/zelvane_terminal_capture_cells" "$1" "$2" "$3") ||
    fail "the capture of row $1 could not be read"
  [ "$got" = "$4" ] || fail "row $1, columns $2 to $3 show \"$got\", expected \"$4\""
}

ended() { screen | grep -q "status="; }

expect_cursor() {
  local got
  got=$(pane '#{cursor_x},#{cursor_y} #{cursor_flag}')
  [ "$got" = "$1" ] || fail "cursor (x,y visible) is $got, expected $1"
}

# The shell's modes are back: line editing and echo on.
expect_sane_stty() {
  for _ in $(seq 50); do [ -s "$work/stty.txt" ] && break; sleep 0.1; done
  [ -s "$work/stty.txt" ] || fail "stty did not run after zelvane"
  grep -qE '(^| )icanon( |$)' "$work/stty.txt" || fail "icanon is off: $(cat "$work/stty.txt")"
  grep -qE '(^| )echo( |$)' "$work/stty.txt" || fail "echo is off: $(cat "$work/stty.txt")"
  grep -qE '(^| )isig( |$)' "$work/stty.txt" || fail "isig is off"
  grep -qE '(^| )opost( |$)' "$work/stty.txt" || fail "opost is off"
}

enter_letters() {
  keys x
  wait_for "Press ESC to Exit"
  keys h
  sleep 0.2
  keys Space
  sleep 0.2
  keys i
  wait_for "Press any key to Continue"
  keys Enter
}

box_top="$(spaces 24)┌$(repeat ─ 28)┐"
box_side="$(spaces 24)│$(spaces 28)│"
box_bottom="$(spaces 24)└$(repeat ─ 28)┘"

case "$case_name" in
  title)
    cp "$bin_dir/zlvv1.dat" "$work/"
    launched=$(date +%s%N)
    start
    wait_for "Hit any key to continue"
    # tmux passes nothing on here, and says so at once: the probe does not wait out its 3 s.
    took_ms=$((($(date +%s%N) - launched) / 1000000))
    [ "$took_ms" -lt 2000 ] || fail "the title took $took_ms ms"
    for r in 3 4; do expect_row $r "$(spaces 19)$(repeat ░ 41)"; done
    expect_row 5 "$(spaces 19)$(repeat ░ 9)  Z  E  L           $(repeat ░ 12)"
    expect_row 6 "$(spaces 19)$(repeat ▒ 11)         V  A  N    $(repeat ▒ 10)"
    expect_row 7 "$(spaces 19)$(repeat ▒ 13)                E  $(repeat ▒ 9)"
    for r in 8 9; do expect_row $r "$(spaces 19)$(repeat ▓ 41)"; done
    for r in 10 11; do expect_row $r "$(spaces 19)$(repeat █ 41)"; done
    expect_row 19 "$(spaces 28)Hit any key to continue"
    # The panel in white, the bands in light blue, light cyan and white, the prompt grey,
    # all on black.
    for r in 3 4 8 9 10 11; do expect_colours $r 20 60 "255;255;255/0;0;0"; done
    expect_colours 5 20 28 "255;255;255/0;0;0"
    expect_colours 5 29 48 "85;85;255/0;0;0"
    expect_colours 6 31 50 "85;255;255/0;0;0"
    expect_colours 7 33 51 "255;255;255/0;0;0"
    expect_colours 19 29 51 "170;170;170/0;0;0"
    expect_cursor "51,18 0"
    ;;

  dialog)
    cp "$bin_dir/zlvv1.dat" "$work/"
    start
    wait_for "Hit any key to continue"
    keys x
    wait_for "Press ESC to Exit"
    expect_row 1 ""
    expect_row 2 "$(spaces 19)Enter 3 letters to put in the stereogram"
    expect_row 4 "$box_top"
    for r in 5 6 7 8 9 10 11; do expect_row $r "$box_side"; done
    expect_row 12 "$box_bottom"
    expect_row 20 "$(spaces 31)Press ESC to Exit"
    expect_cursor "27,5 1"
    expect_colours 2 20 59 "255;255;255/0;0;0"
    expect_colours 4 25 54 "255;255;255/0;0;0"
    keys h
    wait_for "│  H"
    expect_row 6 "$(spaces 24)│  H$(spaces 25)│"
    expect_cursor "39,7 1"
    # Backspace (127 from tmux, 8 for the program) in slot 1 empties slots 0 and 1.
    keys BSpace
    sleep 0.3
    expect_row 6 "$box_side"
    expect_cursor "27,5 1"
    # Right gives 0 and 77: the first code is refused, the second is taken as M.
    keys Right
    wait_for "│  M"
    expect_cursor "39,7 1"
    ;;

  esc-exit)
    cp "$bin_dir/zlvv1.dat" "$work/"
    start
    wait_for "Hit any key to continue"
    keys x
    wait_for "Press ESC to Exit"
    keys Escape
    wait_for "status="
    expect_row 1 "Zelvane"
    expect_row 2 "Version 1.0"
    expect_row 3 ""
    # The shell carries on at the cursor the program left: column 1 of row 4.
    expect_row 4 "status=1"
    expect_sane_stty
    ;;

  missing-glyphs)
    # A copy of the binary alone, with no letters beside it or in a share folder above it.
    mkdir "$work/lone"
    cp "$bin_dir/zelvane" "$work/lone/"
    start ./lone/zelvane
    wait_for "Hit any key to continue"
    enter_letters
    wait_for "status="
    expect_row 14 "$(spaces 26)Press any key to ContinueCannot open data file: zlvv1."
    expect_row 15 "dat"
    expect_row 16 "Please make sure it is in the current directory"
    expect_row 17 "status=1"
    expect_sane_stty
    ;;

  no-graphics)
    # tmux passes no query on (allow-passthrough is off by default), so nothing answers.
    cp "$bin_dir/zlvv1.dat" "$work/"
    start
    wait_for "Hit any key to continue"
    enter_letters
    wait_for "Press any key to halt:"
    expect_row 14 "$(spaces 26)Press any key to ContinueGraphics Error: Graphics hard"
    expect_row 15 "ware not detected"
    expect_row 16 "Press any key to halt:"
    sleep 0.3
    ! ended || fail "zelvane did not wait for the key"
    keys q
    wait_for "status="
    # Once the terminal is given back, one line says how to get pictures here.
    expect_row 16 "Press any key to halt:"
    # Broken at blanks to the pane's 80 columns, the command in quotes kept whole.
    expect_row 17 "zelvane: tmux passes no pictures on; \"set -g allow-passthrough on\" in tmux shows"
    expect_row 18 "them from a sixel or kitty terminal outside it, or run zelvane --frontend window"
    expect_row 19 "status=1"
    # Nothing of the program's screens stays below the cursor.
    for r in $(seq 20 25); do expect_row "$r" ""; done
    expect_sane_stty
    ;;

  sigterm)
    cp "$bin_dir/zlvv1.dat" "$work/"
    # shellcheck disable=SC2016  # the inner shell writes its own PID, then becomes zelvane
    start 'sh -c "echo \$\$ > pid; exec \"\$ZELVANE\""'
    wait_for "Hit any key to continue"
    pid=$(cat "$work/pid")
    [ "$(cat "/proc/$pid/comm")" = zelvane ] || fail "process $pid is not zelvane"
    kill -TERM "$pid"
    wait_for "status="
    screen | grep -qF "status=143" || fail "zelvane did not end by SIGTERM"
    expect_sane_stty
    ;;

  ctrl-c)
    cp "$bin_dir/zlvv1.dat" "$work/"
    start
    wait_for "Hit any key to continue"
    keys x
    wait_for "Press ESC to Exit"
    keys C-c
    sleep 0.5
    ! ended || fail "Ctrl+C ended zelvane"
    expect_row 6 "$box_side"
    keys Escape
    wait_for "status=1"
    ;;

  resize)
    cp "$bin_dir/zlvv1.dat" "$work/"
    start
    wait_for "Hit any key to continue"
    tmux -L "$socket" resize-window -t z -x 70 -y 20
    wait_for "Zelvane needs a terminal of at least 80 x 24; this one is 70 x 20."
    # A key typed at the notice answers nothing: the title is still there after it.
    keys x
    sleep 0.3
    tmux -L "$socket" resize-window -t z -x 80 -y 25
    wait_for "Hit any key to continue"
    sleep 0.3
    expect_row 19 "$(spaces 28)Hit any key to continue"
    for r in 3 4; do expect_row $r "$(spaces 19)$(repeat ░ 41)"; done
    keys x
    wait_for "Press ESC to Exit"
    ;;

  centred)
    # In a larger pane the screen stands in the middle, and in the middle again when the pane
    # grows, nothing of it left where it stood, on the rows around it or in the history.
    cp "$bin_dir/zlvv1.dat" "$work/"
    columns=120 rows=40 start
    wait_for "Hit any key to continue"
    # 80 x 25 from column 21 and row 8.
    expect_row 26 "$(spaces 48)Hit any key to continue"
    for r in 10 11; do expect_row $r "$(spaces 39)$(repeat ░ 41)"; done
    expect_colours 26 49 71 "170;170;170/0;0;0"
    expect_colours 26 1 20 "default/default"
    keys x
    wait_for "Press ESC to Exit"
    expect_row 9 "$(spaces 39)Enter 3 letters to put in the stereogram"
    tmux -L "$socket" resize-window -t z -x 160 -y 50
    sleep 0.5
    # From column 41 and row 13 now.
    expect_row 14 "$(spaces 59)Enter 3 letters to put in the stereogram"
    expect_cursor "67,17 1"
    outside=$(screen | sed -n '1,12p;38,50p' | grep -v '^ *$' || true)
    [ -z "$outside" ] || fail "left outside the screen: $outside"
    for r in 1 12 38 50; do expect_colours $r 1 160 "default/default"; done
    history=$(tmux -L "$socket" capture-pane -p -S -100 -E -1 -t z | grep -v '^ *$' || true)
    [ -z "$history" ] || fail "left in the history: $history"
    keys Escape
    wait_for "status="
    # The final screen as if printed at the top left, in the terminal's own colours.
    expect_row 1 "Zelvane"
    expect_row 2 "Version 1.0"
    expect_row 4 "status=1"
    for r in 1 2; do expect_colours $r 1 160 "default/default"; done
    ;;

  pane-title)
    # The title the pane had stays while zelvane runs and after.
    cp "$bin_dir/zlvv1.dat" "$work/"
    # shellcheck disable=SC2016  # expanded by the pane's shell, not here
    start 'while [ ! -e go ]; do sleep 0.05; done; "$ZELVANE"'
    tmux -L "$socket" select-pane -t z -T "kept title"
    touch "$work/go"
    wait_for "Hit any key to continue"
    [ "$(pane '#{pane_title}')" = "kept title" ] || fail "the title is \"$(pane '#{pane_title}')\""
    keys x
    wait_for "Press ESC to Exit"
    keys Escape
    wait_for "status=1"
    [ "$(pane '#{pane_title}')" = "kept title" ] || fail "the title is \"$(pane '#{pane_title}')\""
    ;;

  dumb)
    # One line, and the terminal left as it was: the shell's output starts on the next row.
    # shellcheck disable=SC2016  # expanded by the pane's shell, not here
    start 'TERM=dumb "$ZELVANE"'
    wait_for "status="
    expect_row 1 'zelvane: the terminal type "dumb" cannot move the cursor, which Zelvane needs'
    expect_row 2 "status=1"
    expect_sane_stty
    ;;

  small-pane)
    # 80 x 24, as most terminals open and as tmux makes a pane in an 80 x 25 one: the
    # screens keep off row 25, so all of them show, and every way out works.
    cp "$bin_dir/zlvv1.dat" "$work/"
    rows=24 start
    wait_for "Hit any key to continue"
    expect_row 19 "$(spaces 28)Hit any key to continue"
    for r in 3 4; do expect_row $r "$(spaces 19)$(repeat ░ 41)"; done
    keys x
    wait_for "Press ESC to Exit"
    expect_row 4 "$box_top"
    expect_row 20 "$(spaces 31)Press ESC to Exit"
    expect_cursor "27,5 1"
    keys h
    wait_for "│  H"
    keys Escape
    wait_for "status="
    expect_row 1 "Zelvane"
    expect_row 2 "Version 1.0"
    expect_row 4 "status=1"
    expect_sane_stty
    ;;

  notice-ctrl-c)
    # Really too small: the notice, wrapped to the width, and Ctrl+C ends there.
    cp "$bin_dir/zlvv1.dat" "$work/"
    columns=50 rows=20 start
    wait_for "Ctrl+C"
    expect_row 1 "Zelvane needs a terminal of at least 80 x 24; this"
    expect_row 2 "one is 50 x 20. Make it larger, or press Ctrl+C to"
    expect_row 3 "end Zelvane."
    keys x Escape
    sleep 0.3
    ! ended || fail "a key other than Ctrl+C ended zelvane at the notice"
    keys C-c
    wait_for "status="
    expect_row 3 "end Zelvane."
    expect_row 4 "status=1"
    expect_sane_stty
    ;;

  paste)
    # A paste whose first keys end the program: the rest must not reach the shell.
    cp "$bin_dir/zlvv1.dat" "$work/"
    # What the shell would read next is kept in left.txt.
    # shellcheck disable=SC2016  # expanded by the pane's shell, not here
    start '"$ZELVANE"; s=$?; timeout --foreground 2 cat > left.txt; (exit $s)'
    wait_for "Hit any key to continue"
    keys x
    wait_for "Press ESC to Exit"
    # Three letters and Enter, then the key that ends the program at "Press any key to halt:".
    {
      printf 'abc\rq'
      # As long as the 80,000 lines it was found with: it goes on arriving for a while.
      for _ in $(seq 80000); do printf 'touch pasted\r'; done
    } > "$work/paste.txt"
    tmux -L "$socket" load-buffer "$work/paste.txt"
    tmux -L "$socket" paste-buffer -t z
    wait_for "status="
    [ ! -s "$work/left.txt" ] || fail "the shell got $(wc -c < "$work/left.txt") bytes of the paste"
    ! screen | grep -q "touch pasted" || fail "the rest of the paste was echoed"
    expect_sane_stty
    ;;

  keypad)
    # Keypad transmit mode (the entry's smkx) while zelvane runs, and off again after.
    cp "$bin_dir/zlvv1.dat" "$work/"
    start
    wait_for "Hit any key to continue"
    [ "$(pane '#{keypad_cursor_flag}#{keypad_flag}')" = 11 ] ||
      fail "keypad modes while running: $(pane '#{keypad_cursor_flag}#{keypad_flag}')"
    keys x
    wait_for "Press ESC to Exit"
    # Delete is 0, 83: the first refused, the second read as S.
    keys DC
    wait_for "│  S"
    keys Escape
    wait_for "status="
    [ "$(pane '#{keypad_cursor_flag}#{keypad_flag}')" = 00 ] ||
      fail "keypad modes after: $(pane '#{keypad_cursor_flag}#{keypad_flag}')"
    ;;

  scrollback | scrollback-on-clear)
    # The shell's lines on screen at the start stay reachable above the final screen, where
    # the terminal does not keep them itself on a clear (as xterm, urxvt, konsole, kitty), and
    # nothing else goes there where it keeps what a clear erases (as VTE): no blank page, none
    # of the program's screens.
    cp "$bin_dir/zlvv1.dat" "$work/"
    if [ "$case_name" = scrollback ]; then scroll_on_clear=off; else scroll_on_clear=on; fi
    # shellcheck disable=SC2016  # expanded by the pane's shell, not here
    start 'echo "shell line one"; echo "shell line two"; "$ZELVANE"'
    wait_for "Hit any key to continue"
    keys x
    wait_for "Press ESC to Exit"
    keys Escape
    wait_for "status="
    history=$(tmux -L "$socket" capture-pane -p -S -100 -E -1 -t z | sed 's/ *$//')
    [ "$(printf '%s\n' "$history" | sed '/^$/d')" = "shell line one
shell line two" ] || fail "the history is not the shell's two lines: $history"
    [ "$(printf '%s\n' "$history" | grep -c '^$')" -le 1 ] || fail "blank lines in the history: $history"
    expect_row 1 "Zelvane"
    ;;

  screen-colours)
    # GNU screen drops 24-bit colours whole: the 16 ANSI colours there.
    needs_tool screen
    cp "$bin_dir/zlvv1.dat" "$work/"
    echo "startup_message off" > "$work/screenrc"
    # shellcheck disable=SC2016  # expanded by the pane's shell, not here
    start 'mkdir -m 700 screens; SCREENDIR="$PWD/screens" screen -S zelvane-test -c screenrc "$ZELVANE"'
    wait_for "Hit any key to continue"
    expect_colours 5 29 48 "85;85;255/0;0;0"
    expect_colours 6 31 50 "85;255;255/0;0;0"
    expect_colours 19 29 51 "170;170;170/0;0;0"
    keys x
    wait_for "Press ESC to Exit"
    keys Escape
    wait_for "status="
    ;;

  screen-c-locale)
    # With a locale that is not UTF-8, GNU screen drops UTF-8: the title's shading and the
    # dialog's frame come in the line-drawing set of screen's terminfo entry (shifted in with
    # SO, out with SI), each cell one column.
    needs_tool screen
    cp "$bin_dir/zlvv1.dat" "$work/"
    echo "startup_message off" > "$work/screenrc"
    # shellcheck disable=SC2016  # expanded by the pane's shell, not here
    start 'mkdir -m 700 screens; SCREENDIR="$PWD/screens" env -u LC_ALL -u LC_CTYPE -u LANGUAGE LANG=C screen -S zelvane-test -c screenrc "$ZELVANE"'
    wait_for "Hit any key to continue"
    # The rows as drawn, colours left out, SO and SI kept.
    drawn() { tmux -L "$socket" capture-pane -p -e -t z | sed -n "${1}p" | sed 's/\x1b\[[0-9;]*m//g'; }
    expect_drawn() {
      local got
      got=$(drawn "$1")
      [ "$got" = "$2" ] || fail "row $1 is drawn as \"$(cat -v <<<"$got")\", expected \"$(cat -v <<<"$2")\""
    }
    so=$'\016'
    si=$'\017'
    for panel_row in 3 4 8 9; do expect_drawn "$panel_row" "$(spaces 19)$so$(repeat a 41)$si"; done
    for panel_row in 10 11; do expect_drawn "$panel_row" "$(spaces 19)$so$(repeat 0 41)$si"; done
    [[ $(drawn 5) == "$(spaces 19)$so"aaaaaaaaa"$si"*Z*"$so"a*"$si" ]] || fail "row 5: $(drawn 5 | cat -v)"
    expect_row 19 "$(spaces 28)Hit any key to continue"
    keys x
    wait_for "Press ESC to Exit"
    expect_drawn 4 "$(spaces 24)${so}l$(repeat q 28)k$si"
    expect_drawn 12 "$(spaces 24)${so}m$(repeat q 28)j$si"
    keys Escape
    wait_for "status="
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "PASS ($case_name)"
