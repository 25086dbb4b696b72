# shellcheck shell=bash
# shellcheck disable=SC2154  # bin_dir and work come from real_terminal.sh
# What the scripts that run the real zelvane in a desktop terminal share (kitty, konsole, foot).
#   source desktop_terminal.sh   (under Xvfb, after real_terminal.sh)
# Puts run.sh in $work and defines the steps below. The script starts its terminal on
# "sh $work/run.sh", sets terminal_pid, and calls the steps in order; each fails the test with
# its reason.
#
# The screenshots are taken into $kept and stay there afterwards, to be looked at.
#
# run.sh writes two lines, records the terminal's cells and pixels, and waits for the go file
# before it starts zelvane, so that a screenshot can keep what the shell's lines look like.
# After zelvane it records the status, moves to row 20 and writes one more line there, so
# that only what zelvane left shows on row 4, where it left the cursor.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
kept=${TMPDIR:-/tmp}/zelvane-$(basename "$0" .sh)-shots
# Two suites at once on one machine (a release and a sanitizer build, say) take turns with the
# folder rather than clear each other's screenshots; the lock goes with the script.
exec {kept_lock}>"$kept.lock"
flock "$kept_lock"
rm -rf "$kept" && mkdir -p "$kept"
# shellcheck disable=SC2317  # run by fail
fail_more() { echo "the screenshots are kept in $kept"; }
check="$bin_dir/zelvane_terminal_picture_check"
cells="/usr/bin/python3 $here/shot_cells.py"

cat >"$work/run.sh" <<SCRIPT
cd '$work'
echo shell line one
echo shell line two
# A Wayland terminal knows its pixels once the compositor has given it its size.
for try in \$(seq 50); do
  '$check' window-size > sizing.txt && ! grep -qx '0 0' sizing.txt && break
  sleep 0.1
done
stty size > cells.txt
mv sizing.txt pixels.txt
while [ ! -e go ]; do sleep 0.1; done
env -u DISPLAY -u WAYLAND_DISPLAY '$bin_dir/zelvane'
echo \$? > status.txt
printf '\033[20;1H'
echo after zelvane
exec sleep 600
SCRIPT

shot() { import -window root "$kept/$1.png"; }

# Waits for run.sh, keeps the shell's lines, and starts zelvane at the title screen.
start_zelvane() {
  for _ in $(seq 100); do [ -s "$work/pixels.txt" ] && break; sleep 0.1; done
  [ -s "$work/pixels.txt" ] || fail "the shell in the terminal never ran"
  read -r rows columns <"$work/cells.txt"
  read -r width height <"$work/pixels.txt"
  echo "the terminal has $columns x $rows cells, $width x $height pixels"
  if [ "$columns" != 80 ] || [ "$rows" != 24 ]; then fail "the terminal is not 80 x 24"; fi
  cell_w=$((width / columns))
  cell_h=$((height / rows))
  sleep 1
  shot shell
  touch "$work/go"
  sleep 2  # the title screen, after zelvane has asked the terminal what it is
}

# The title's letters in light blue and light cyan, its prompt in grey: the PC's values.
check_title_colours() {
  shot title
  $cells colours "$kept/title.png" 0 0 900 600 5555FF 55FFFF AAAAAA FFFFFF ||
    fail "the title screen is not in the PC's colours"
}

# Types keys in the dialog and waits for the picture of LETTERS, exact to the pixel.
#   picture_from LETTERS KEY...
picture_from() {
  local letters=$1
  shift
  local first
  first=$(date +%s)
  xdotool key --delay 150 "$@" Return
  for _ in $(seq 20); do
    sleep 0.5
    shot picture
    if "$check" shown "$kept/picture.png" "$bin_dir/zlvv1.dat" "$((first - 1))" "$(date +%s)" \
      "$letters" >"$work/check.txt"; then
      read -r left top < <(sed -n 's/^guide marks put the picture at (\([0-9]*\), \([0-9]*\))$/\1 \2/p' \
        "$work/check.txt")
      echo "the picture of \"$letters\" from keys $*: exact, at ($left, $top)"
      # The picture stands centred on the cells it covers; the text screen of 80 x 24 fills
      # the terminal as it opened, from its first cell.
      if [ -z "${text_left:-}" ]; then
        local right_of=$(((columns - (640 * columns + width - 1) / width) / 2))
        local below=$(((rows - (480 * rows + height - 1) / height) / 2))
        text_left=$((left - right_of * cell_w))
        text_top=$((top - below * cell_h))
      fi
      return
    fi
  done
  cat "$work/check.txt"
  fail "the picture of \"$letters\" from keys $* is not on the screen"
}

picture_gone() {
  xdotool key space
  sleep 1
  shot gone
  "$check" gone "$kept/gone.png" || fail "the picture is still there after the key"
}

# The dialog's rows 1 to 24 after a resize to too few cells (the notice) and back.
#   resized_and_back SHRINK GROW
resized_and_back() {
  sleep 0.5
  shot before
  $1
  sleep 1
  shot small
  ! $cells same "$kept/before.png" "$kept/small.png" "$text_left" "$text_top" $((80 * cell_w)) \
    $((24 * cell_h)) >/dev/null || fail "the screen did not change when the terminal shrank"
  $2
  sleep 1
  shot after
  $cells same "$kept/before.png" "$kept/after.png" "$text_left" "$text_top" $((80 * cell_w)) \
    $((24 * cell_h)) || fail "the dialog is not as it was after the terminal grew again"
  echo "the dialog came back whole after the resize"
}

# ESC in the dialog ends zelvane; the terminal must be as the shell left it.
ended_and_given_back() {
  xdotool key Escape
  for _ in $(seq 50); do [ -s "$work/status.txt" ] && break; sleep 0.1; done
  [ "$(cat "$work/status.txt" 2>/dev/null)" = 1 ] || fail "zelvane did not end with status 1"
  sleep 1
  shot ended
  $cells given-back "$kept/ended.png" "$text_left" "$text_top" "$cell_w" "$cell_h" 80 ||
    fail "the terminal was not given back as it was"
  echo "given back: nothing on row 4, the shell's colours on row 20, the cursor shown"
}

# The shell's lines from before zelvane, scrolled back to with the terminal's keys.
#   shell_lines_kept KEY...
shell_lines_kept() {
  xdotool key --delay 100 "$@"
  sleep 1
  shot scrolled
  $cells same "$kept/shell.png" "$kept/scrolled.png" "$text_left" "$text_top" $((80 * cell_w)) \
    $((2 * cell_h)) || fail "the shell's lines are not at the top of the scrollback"
  echo "the shell's lines are at the top of the scrollback"
}
