# shellcheck shell=bash
# What every script that runs zelvane in a multiplexer or a terminal does first.
#   source e2e_script.sh
# - A UTF-8 locale where the caller has none (C.UTF-8 is built into every Debian libc): tmux,
#   GNU screen and the terminals draw the text screen's box and shade characters only in one,
#   and the scripts compare them.
# - Every process the script starts carries ZELVANE_E2E_RUN in its environment, which outlives
#   a daemon's detaching (GNU screen's) or a change of parent; end_own_processes ends them all,
#   and the script calls it from its exit trap, so a failed case leaves nothing running.
# - A fatal check that a tool is there: needs_tool.

if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
  export LC_ALL=C.UTF-8
  unset LANGUAGE
fi

# A mark of the script's own, also where it is run again under xvfb-run, whose X server
# xvfb-run ends itself. Sourced twice, the first mark stays.
if [ -z "${e2e_mark_set:-}" ]; then
  ZELVANE_E2E_RUN="$(basename "$0")-$$-$RANDOM"
  export ZELVANE_E2E_RUN
  e2e_mark_set=1
fi

# The script itself and the processes it runs in: they carry the mark too.
own_ancestors() {
  local pid=$BASHPID key value
  while [ "$pid" -gt 1 ]; do
    echo "$pid"
    value=
    while read -r key value; do
      [ "$key" = PPid: ] && break
    done <"/proc/$pid/status" 2>/dev/null || break
    [ "$key" = PPid: ] || break
    pid=$value
  done
  echo "$$"
}

# The PIDs of the marked processes other than the script and its ancestors.
marked_processes() {
  local keep files file pid
  keep=" $(own_ancestors | tr '\n' ' ') "
  files=$(grep -lzx "ZELVANE_E2E_RUN=$ZELVANE_E2E_RUN" /proc/[0-9]*/environ 2>/dev/null) || true
  for file in $files; do
    pid=${file#/proc/}
    pid=${pid%/environ}
    # The grep itself is among them, gone by now.
    [[ $keep == *" $pid "* ]] || [ ! -d "/proc/$pid" ] || echo "$pid"
  done
}

# Ends every marked process: TERM first, so that zelvane gives its terminal back, then, after
# up to two seconds, KILL.
end_own_processes() {
  local pids
  pids=$(marked_processes)
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086  # one PID a word
  kill -TERM $pids 2>/dev/null || true
  local deadline=$((SECONDS + 2))
  while [ -n "$pids" ] && ((SECONDS < deadline)); do
    sleep 0.1
    pids=$(marked_processes)
  done
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
}

# Whether a test that misses a tool or package is skipped (exit 77) or fails: it fails where
# everything should be there, under CI and in ./build.sh test, which installs what the tests
# use (ZELVANE_ALL_INSTALLED=1).
all_installed() {
  case "${ZELVANE_ALL_INSTALLED:-${CI:-}}" in
    "" | 0 | false | no) return 1 ;;
    *) return 0 ;;
  esac
}

# Ends the script, skipped or failed (see all_installed), saying that WHAT is not installed.
#   missing WHAT
missing() {
  if all_installed; then
    echo "FAIL: $1 is not installed, though every package the tests use should be" \
      "(build.sh's lists)"
    exit 1
  fi
  echo "skipped: $1 is not installed"
  exit 77
}

# missing, for the first TOOL not on PATH (python3-pil stands for Python's PIL and
# python3-xlib for its Xlib).
#   needs_tool TOOL...
needs_tool() {
  local tool
  for tool; do
    case $tool in
      python3-pil) /usr/bin/python3 -c "import PIL" 2>/dev/null ;;
      python3-xlib) /usr/bin/python3 -c "import Xlib" 2>/dev/null ;;
      *) command -v "$tool" >/dev/null ;;
    esac || missing "$tool"
  done
}
