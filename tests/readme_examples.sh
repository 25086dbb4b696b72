#!/usr/bin/env bash
# Every command the README shows, run as a reader would: from the repository root of a fresh
# build, in order, each expected to end with status 0.
#   readme_examples.sh SOURCE_DIR BUILD_DIR
# The tools' examples write files beside the reader and one replaces the build's letters, so
# they run in a copy of the root whose build/bin is a copy of the build's; HOME is a fresh
# folder, and sudo only simulates what apt-get would install. "./build.sh run" runs in the root
# itself; "./build.sh test" runs this very test, so it is held to .ci/run instead.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/tmux_server.sh" readme
cleanup() {
  stop_tmux_server
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# The lines of the README's sh blocks, comments and blank lines dropped.
mapfile -t commands < <(awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0; next } inside' \
  "$source_dir/README.md" | sed 's/[[:space:]]*#.*$//; /^[[:space:]]*$/d')
[ ${#commands[@]} -ge 2 ] || fail "the README shows ${#commands[@]} commands"

root=$work/root
mkdir -p "$root/build" "$work/home" "$work/stubs"
cp -a "$build_dir/bin" "$root/build/bin"
# The models the README draws.
cp -a "$source_dir/docs" "$root/docs"
for entry in "$build_dir"/*; do
  [ "$(basename "$entry")" = bin ] || ln -s "$entry" "$root/build/$(basename "$entry")"
done
cat >"$work/stubs/sudo" <<'EOF'
#!/bin/sh
[ "$1" = apt-get ] && [ "$2" = install ] || { echo "sudo: only apt-get install here" >&2; exit 1; }
shift 2
exec apt-get install --simulate -o Debug::NoLocking=1 "$@"
EOF
chmod +x "$work/stubs/sudo"

# What a command made must be what it says: pictures that open, letter files of the build's
# size, packages dpkg reads.
check_made() {
  local line=$1 file
  while read -r file; do
    [ -s "$file" ] || fail "\"$line\" left $file empty"
    case $file in
      *.png) identify "$file" >/dev/null 2>&1 || fail "\"$line\" wrote $file, which is no picture" ;;
      *.dat)
        [ "$(stat -c %s "$file")" = "$(stat -c %s "$build_dir/bin/zlvv1.dat")" ] ||
          fail "\"$line\" wrote $file, which is no letter file"
        ;;
      *.deb) dpkg-deb --info "$file" >/dev/null || fail "\"$line\" wrote $file, which is no package" ;;
    esac
  done < <(find "$root" "$work/home" -newer "$work/mark" -type f -not -path '*/_CPack_Packages/*')
  # The files it names are there.
  for file in $(grep -oE '[^ ]+\.(png|dat)\b' <<<"$line"); do
    [ -e "$root/$file" ] || [ -e "$file" ] || fail "\"$line\" did not make $file"
  done
}

# ./build.sh run from the root: it sets up, builds, and starts zelvane, here in a terminal.
check_build_sh_run() {
  if [ "$build_dir" != "$source_dir/build" ]; then
    echo "not run: ./build.sh run builds in $source_dir/build, and this build is $build_dir"
    return
  fi
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s z \
    "cd '$source_dir' && env -u DISPLAY -u WAYLAND_DISPLAY -u ZELVANE_FRONTEND ./build.sh run; echo status=\$?; exec sleep 600" \; \
    set -s escape-time 10
  screen() { tmux -L "$socket" capture-pane -p -t z; }
  wait_for() {
    local tries=$1 text=$2
    for _ in $(seq "$tries"); do
      screen | grep -qF -- "$text" && return 0
      sleep 0.1
    done
    fail "./build.sh run: \"$text\" never appeared; the screen:
$(screen)"
  }
  wait_for 1200 "Hit any key to continue"
  # It runs in the folder it was started from, where its pictures belong, not in build/bin.
  local shell_pid zelvane_pid
  shell_pid=$(tmux -L "$socket" display-message -p -t z '#{pane_pid}')
  zelvane_pid=$(pgrep -P "$shell_pid" -x zelvane) || fail "./build.sh run: no zelvane process"
  [ "$(readlink "/proc/$zelvane_pid/cwd")" = "$source_dir" ] ||
    fail "./build.sh run started zelvane in $(readlink "/proc/$zelvane_pid/cwd"), not $source_dir"
  tmux -L "$socket" send-keys -t z x
  wait_for 100 "Press ESC to Exit"
  tmux -L "$socket" send-keys -t z Escape
  wait_for 100 "status=1"
  tmux -L "$socket" kill-server
}

for line in "${commands[@]}"; do
  echo "--- $line"
  case $line in
    "./build.sh test")
      grep -qxE '(exec )?\./build\.sh test' "$source_dir/.ci/run" || fail ".ci/run does not run ./build.sh test"
      continue
      ;;
    "./build.sh run")
      check_build_sh_run
      continue
      ;;
  esac
  touch "$work/mark"
  sleep 0.01
  status=0
  (cd "$root" && HOME=$work/home PATH=$work/stubs:$PATH bash -euo pipefail -c "$line") \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  [ "$status" = 0 ] || fail "\"$line\" ended with $status:
$(cat "$work/out" "$work/err")"
  check_made "$line"
done
echo "passed: ${#commands[@]} commands"
