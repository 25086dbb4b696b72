#!/usr/bin/env bash
# shellcheck disable=SC2016  # the inner scripts expand their own arguments
# What e2e_script.sh gives the end-to-end scripts, each in a script of its own: the locale
# they run in, what a missing tool does to them, and that their exit ends everything they
# started, a process that detached itself or ignores TERM included.
set -uo pipefail
helper=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/e2e_script.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
failed() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# LANG | LC_ALL | the charmap the script runs in
locales=(
  "||UTF-8"
  "C||UTF-8"
  "en_US.UTF-8-not-generated||UTF-8"
  "C.UTF-8||UTF-8"
  "|C|UTF-8"
)
for entry in "${locales[@]}"; do
  IFS='|' read -r lang lc_all expected <<<"$entry"
  got=$(env -u LANG -u LC_ALL -u LC_CTYPE ${lang:+LANG=$lang} ${lc_all:+LC_ALL=$lc_all} \
    bash -c 'source "$1"; locale charmap' _ "$helper" 2>/dev/null)
  [ "$got" = "$expected" ] || failed "LANG=$lang LC_ALL=$lc_all: the script runs in $got"
done
# A UTF-8 locale of the caller's own stays as it is.
got=$(LC_ALL='' LANG=C.UTF-8 bash -c 'source "$1"; echo "${LC_ALL:-unset}"' _ "$helper")
[ "$got" = unset ] || failed "a UTF-8 caller's locale was replaced by LC_ALL=$got"

# ZELVANE_ALL_INSTALLED | CI | the exit status for a missing tool
missing_cases=(
  "||77"
  "|false|77"
  "0||77"
  "1||1"
  "|true|1"
  "0|true|77"
)
for entry in "${missing_cases[@]}"; do
  IFS='|' read -r all ci expected <<<"$entry"
  env -u ZELVANE_ALL_INSTALLED -u CI ${all:+ZELVANE_ALL_INSTALLED=$all} ${ci:+CI=$ci} \
    bash -c 'source "$1"; needs_tool bash no-such-tool-anywhere; exit 0' _ "$helper" >/dev/null
  status=$?
  [ "$status" = "$expected" ] ||
    failed "ZELVANE_ALL_INSTALLED=$all CI=$ci: a missing tool ends the script with $status"
done
env -u ZELVANE_ALL_INSTALLED -u CI bash -c 'source "$1"; needs_tool bash sh' _ "$helper" ||
  failed "tools that are there end the script"

# A script that starts a daemon (double fork, its own session, so no longer its child), a
# process that ignores TERM and a plain child, then fails: after it, none of them is left.
cat >"$work/leaves.sh" <<'EOF'
source "$1"
trap end_own_processes EXIT
setsid sh -c 'sleep 300 & echo $! > "$0/daemon"' "$2"
sh -c 'trap "" TERM; echo $$ > "$0/stubborn"; exec sleep 300' "$2" &
sleep 300 &
echo $! >"$2/child"
while [ ! -s "$2/stubborn" ] || [ ! -s "$2/daemon" ]; do sleep 0.05; done
exit 1
EOF
# Running, not a zombie that waits for whoever took it over to reap it.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
bash "$work/leaves.sh" "$helper" "$work"
[ $? = 1 ] || failed "the exit trap changed the script's status"
for name in daemon stubborn child; do
  pid=$(cat "$work/$name")
  if running "$pid"; then
    failed "the $name ($pid) is still running"
    kill -KILL "$pid"
  fi
done

# Ending them spares the script and what it runs in, and processes of other scripts.
sleep 300 &
other=$!
got=$(bash -c 'source "$1"; end_own_processes; echo alive' _ "$helper")
[ "$got" = alive ] || failed "end_own_processes ended its own script"
running "$other" || failed "end_own_processes ended a process it did not start"
kill "$other"

[ "$failures" -eq 0 ] && echo "PASS"
exit $((failures > 0))
