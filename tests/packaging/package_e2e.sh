#!/usr/bin/env bash
# Zelvane as a user gets it: installed into a prefix, or packaged as a .deb and unpacked.
#   package_e2e.sh install BUILD_DIR   cmake --install into a temporary prefix
#   package_e2e.sh deb BUILD_DIR       cpack -G DEB, lintian, dpkg-deb -x into a temporary folder
#   package_e2e.sh desktop-launch TREE the desktop entry of an installed TREE, on this display
# Each installed command then runs from an empty folder, far from the build tree.
# Exit 0 passed, 1 failed.
set -euo pipefail

mode=$1
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/../tmux_server.sh" package
cleanup() {
  stop_tmux_server
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($mode): $*"
  exit 1
}

commands=(zelvane zelvane-render zelvane-reveal zelvane-glyphs zelvane-make)
app_id=org.zelvane.Zelvane
icon_sizes=(16 22 24 32 48 64 128 256)

expected_files() {
  local command size
  for command in "${commands[@]}"; do echo "bin/$command"; done
  echo share/zelvane/zlvv1.dat
  echo share/man/man6/zelvane.6.gz
  for command in zelvane-render zelvane-reveal zelvane-glyphs zelvane-make; do
    echo "share/man/man1/$command.1.gz"
  done
  echo "share/applications/$app_id.desktop"
  echo "share/metainfo/$app_id.metainfo.xml"
  for size in "${icon_sizes[@]}"; do
    echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  done
  echo share/doc/zelvane/copyright
  echo share/doc/zelvane/changelog.gz
}

# The tree holds exactly the expected files, commands 0755 and the rest 0644.
check_layout() {
  local prefix=$1 got expected
  got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
  expected=$(expected_files | sort)
  [ "$got" = "$expected" ] || fail "files under $prefix differ:
$(diff <(echo "$expected") <(echo "$got"))"
  local file mode_bits
  while read -r file; do
    mode_bits=$(stat -c %a "$prefix/$file")
    case $file in
      bin/*) [ "$mode_bits" = 755 ] || fail "$file has mode $mode_bits, not 755" ;;
      *) [ "$mode_bits" = 644 ] || fail "$file has mode $mode_bits, not 644" ;;
    esac
  done < <(expected_files)
}

check_desktop_files() {
  local prefix=$1 size got
  desktop-file-validate "$prefix/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate refused the desktop entry"
  grep -qx 'Exec=zelvane --frontend window' "$prefix/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not start the window front end"
  grep -qE '^Categories=(.*;)?Game;' "$prefix/share/applications/$app_id.desktop" ||
    fail "the desktop entry is not in the Game category"
  appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli refused the metainfo"
  for size in "${icon_sizes[@]}"; do
    got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
  done
}

check_man_pages() {
  local prefix=$1 page warnings rendered
  for page in "$prefix"/share/man/man*/*.gz; do
    mandoc -T lint -W warning "$page" || fail "mandoc finds fault with $page"
    warnings=$(MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $page warns: $warnings"
    rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    grep -q "^NAME" <<<"$rendered" || fail "man -l $page shows no NAME section"
    # The page is headed and footed as Zelvane's manual, not as some other system's.
    for line in "$(head -n 1 <<<"$rendered")" "$(tail -n 1 <<<"$rendered")"; do
      grep -q "Zelvane" <<<"$line" && ! grep -q "BSD" <<<"$line" ||
        fail "man -l $page is headed or footed \"$line\""
    done
  done
}

# Runs a command in a fresh empty folder: standard input empty, no display, no terminal.
run_in_empty() {
  local folder=$1
  shift
  rm -rf "$folder"
  mkdir "$folder"
  (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY "$@" </dev/null >"$work/out" 2>"$work/err")
}

# The page as text on long lines, so that no option is broken at a line's end.
man_text() {
  mandoc -T ascii -O width=1000 "$1" | sed 's/.\x08//g'
}

# --help and --version: standard output only, status 0, plain text, nothing left behind, and
# nothing opened: with a display named that does not exist and a front end that does not
# either, zelvane would fail at once if it looked at them.
check_help_and_version() {
  local prefix=$1 command option status page manual name synopsis spellings found
  for command in "${commands[@]}"; do
    for option in --help -h --version; do
      status=0
      run_in_empty "$work/empty" env DISPLAY=:4711 ZELVANE_FRONTEND=nosuch \
        "$prefix/bin/$command" "$option" || status=$?
      [ "$status" = 0 ] || fail "$command $option ended with $status: $(cat "$work/err")"
      [ -s "$work/out" ] || fail "$command $option printed nothing"
      [ ! -s "$work/err" ] || fail "$command $option wrote to standard error: $(cat "$work/err")"
      ! grep -q $'\e' "$work/out" || fail "$command $option wrote an escape sequence"
      [ -z "$(ls -A "$work/empty")" ] || fail "$command $option left files: $(ls -A "$work/empty")"
    done
    [ "$(cat "$work/out")" = "$command 1.0" ] ||
      fail "$command --version says \"$(cat "$work/out")\""

    # Every option the help names, the man page explains.
    run_in_empty "$work/empty" "$prefix/bin/$command" --help
    page=$(echo "$prefix"/share/man/man[16]/"$command".[16].gz)
    manual=$(man_text "$page")
    while read -r option; do
      grep -qF -- "$option" <<<"$manual" || fail "$command --help names $option, its man page not"
    done < <(grep -oE -- '(^|[ ,[])--?[a-z][a-z-]*' "$work/out" | sed 's/^[ ,[]*//' | sort -u)
    # Every option the help lists on a line of its own, the synopsis shows, in one of its
    # spellings.
    synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$manual")
    while read -r spellings; do
      found=no
      for option in ${spellings//,/ }; do
        grep -qE -- "(^|[][ |])$option([][ |]|$)" <<<"$synopsis" && found=yes
      done
      [ "$found" = yes ] || fail "$command --help lists $spellings, its synopsis not"
    done < <(grep -E '^  -' "$work/out" | grep -oE -- '^  -[-a-z]+(, -[-a-z]+)?' | sed 's/^  //')
  done

  run_in_empty "$work/empty" "$prefix/bin/zelvane" --help
  for name in --frontend ZELVANE_FRONTEND window terminal --cross-eyed zlvv1.dat; do
    grep -qF -- "$name" "$work/out" || fail "zelvane --help does not name $name"
  done
}

# The tools from an empty folder find the letters that came with them, and make what the
# build makes.
check_tools() {
  local prefix=$1 folder=$work/tools
  run_in_empty "$folder" "$prefix/bin/zelvane-render" --seed 4711 -o hiz.png HIZ ||
    fail "zelvane-render from an empty folder: $(cat "$work/err")"
  "$build_dir/bin/zelvane-render" --glyphs "$build_dir/bin/zlvv1.dat" --seed 4711 \
    -o "$work/built.png" HIZ >/dev/null
  cmp -s "$folder/hiz.png" "$work/built.png" || fail "the installed zelvane-render drew another picture"
  (cd "$folder" && "$prefix/bin/zelvane-reveal" -o revealed.png hiz.png >/dev/null) ||
    fail "zelvane-reveal failed"
  [ -s "$folder/revealed.png" ] || fail "zelvane-reveal wrote nothing"
  (cd "$folder" && "$prefix/bin/zelvane-make" --text HI --size 400x200 --seed 5 -o made.png \
    >/dev/null) || fail "zelvane-make failed"
  "$build_dir/bin/zelvane-make" --text HI --size 400x200 --seed 5 -o "$work/made.png" >/dev/null
  cmp -s "$folder/made.png" "$work/made.png" || fail "the installed zelvane-make made another picture"
  (cd "$folder" && "$prefix/bin/zelvane-glyphs" letters.dat) || fail "zelvane-glyphs failed"
  cmp -s "$folder/letters.dat" "$prefix/share/zelvane/zlvv1.dat" ||
    fail "zelvane-glyphs with its default font does not remake the shipped letters"
}

# zelvane itself, in a terminal from an empty folder: after the dialog it reads its letters and
# goes on to the graphics (which tmux cannot show); without them it would stop at the letters.
check_program() {
  local prefix=$1 folder=$work/program
  command -v tmux >/dev/null || fail "tmux is not installed"
  rm -rf "$folder"
  mkdir "$folder"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s z \
    "env -u DISPLAY -u WAYLAND_DISPLAY sh -c 'cd \"$folder\" && \"$prefix/bin/zelvane\"; echo status=\$?; exec sleep 600'" \; \
    set -s escape-time 10
  screen() { tmux -L "$socket" capture-pane -p -t z; }
  wait_for() {
    for _ in $(seq 100); do
      screen | grep -qF -- "$1" && return 0
      sleep 0.1
    done
    fail "\"$1\" never appeared; the screen:
$(screen)"
  }
  wait_for "Hit any key to continue"
  tmux -L "$socket" send-keys -t z x
  wait_for "Press ESC to Exit"
  for key in z v n; do
    tmux -L "$socket" send-keys -t z $key
    sleep 0.2
  done
  wait_for "Press any key to Continue"
  tmux -L "$socket" send-keys -t z Enter
  wait_for "Graphics Error: Graphics hard"
  wait_for "Press any key to halt:"
  tmux -L "$socket" send-keys -t z q
  wait_for "status=1"
  tmux -L "$socket" kill-server
  [ -z "$(ls -A "$folder")" ] || fail "zelvane left files: $(ls -A "$folder")"
}

# The desktop entry's command, as a menu starts it (the tree's bin/ on PATH, from an empty
# folder), opens a window and draws a picture, which takes the letters; ESC then ends it with
# status 1. Runs under its own X server.
check_desktop_launch() {
  local prefix=$1 folder=$work/desktop exec_line pid wid title status
  local -a command_line
  exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$app_id.desktop")
  read -ra command_line <<<"$exec_line"
  rm -rf "$folder"
  mkdir "$folder"
  cd "$folder"
  PATH=$prefix/bin:$PATH SDL_AUDIODRIVER=dummy "${command_line[@]}" >stdout.txt 2>stderr.txt &
  pid=$!
  stop() {
    kill -0 "$pid" 2>/dev/null && kill "$pid"
    fail "the desktop entry's \"$exec_line\": $1; its standard error: $(cat stderr.txt)"
  }
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zelvane' | head -n 1) || true
  [ -n "$wid" ] || stop "no window appeared"
  timeout 10 xdotool windowfocus --sync "$wid" || stop "the window took no focus"
  sleep 0.5
  xdotool key a
  sleep 0.5
  xdotool key --delay 40 H space I Return
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$wid" 2>/dev/null) || true
    [[ $title == *seed* ]] && break
    sleep 0.1
  done
  [[ $title == *seed* ]] || stop "no picture was drawn (the title is \"$title\")"
  xdotool key space
  sleep 0.5
  xdotool key Escape
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && stop "it did not end at ESC"
  status=0
  wait "$pid" || status=$?
  [ "$status" = 1 ] || fail "the desktop entry's command ended with $status, not 1"
  cd /
  [ "$(ls -A "$folder")" = "$(printf 'stderr.txt\nstdout.txt')" ] ||
    fail "the desktop entry's command left files: $(ls -A "$folder")"
}

check_tree() {
  check_layout "$1"
  check_desktop_files "$1"
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" desktop-launch "$1" ||
    fail "the desktop entry does not start a window"
  check_man_pages "$1"
  check_help_and_version "$1"
  check_tools "$1"
  check_program "$1"
}

case $mode in
  desktop-launch)
    check_desktop_launch "$build_dir"
    ;;
  install)
    cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
    check_tree "$work/prefix"
    # A moved tree still finds its letters: nothing points back to where it was installed.
    mv "$work/prefix" "$work/moved"
    check_tools "$work/moved"
    ;;
  deb)
    mkdir "$work/cpack"
    cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/cpack" >/dev/null
    deb=$(echo "$work"/cpack/zelvane_*.deb)
    [ -f "$deb" ] || fail "cpack made no .deb"
    echo "--- $(basename "$deb")"
    dpkg-deb --info "$deb"
    dpkg-deb --contents "$deb"

    # lintian: no error and no warning. It complains of running as root, not of the package.
    lintian --fail-on error,warning "$deb" || fail "lintian finds fault with the package"

    # apt takes it as it stands: a well-formed package whose dependencies resolve here.
    apt-get install --simulate -o Debug::NoLocking=1 "$deb" >"$work/apt" 2>&1 ||
      fail "apt-get would not install the package: $(cat "$work/apt")"

    # Every library the commands link is a dependency, found by dpkg-shlibdeps.
    depends=$(dpkg-deb --field "$deb" Depends)
    echo "Depends: $depends"
    depends_names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
    mkdir "$work/root"
    dpkg-deb -x "$deb" "$work/root"
    for command in "${commands[@]}"; do
      binary=$work/root/usr/bin/$command
      while read -r library; do
        # The dynamic loader is listed by its path, not "name => path".
        path=$(ldd "$binary" | awk -v name="$library" '$1 == name { print $3 }
          $1 ~ ("/" name "$") { print $1 }')
        owner=$( (dpkg -S "$path" || dpkg -S "$(readlink -f "$path")") 2>/dev/null |
          head -1 | cut -d: -f1)
        [ -n "$owner" ] || fail "no package owns $library ($path)"
        grep -qxF "$owner" <<<"$depends_names" ||
          fail "$command needs $library from $owner, which Depends does not name"
      done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
      file "$work/root/usr/bin/$command" | grep -q ', stripped' || fail "$command is not stripped"
    done
    grep -qxF fonts-dejavu-core <<<"$depends_names" || fail "Depends lacks the default font"

    check_tree "$work/root/usr"
    ;;
  *)
    echo "usage: $0 install|deb BUILD_DIR" >&2
    exit 2
    ;;
esac
echo "passed ($mode)"
