# shellcheck shell=bash
# What the scripts that run the real zelvane in a terminal under Xvfb share.
#   source real_terminal.sh BIN_DIR [--inside]
# Sets bin_dir. Without --inside, it only defines under_xvfb, which the script calls first.
# With it (the script's second run, under Xvfb), it sets work: a fresh folder with zlvv1.dat in
# it, removed at exit after the terminal whose PID the script puts in terminal_pid, and all
# else the script started, is ended.
# cleanup_more and fail_more, defined again by the script, add to the exit and to a failure.
bin_dir=$(cd "$1" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e_script.sh"

if [ "${2:-}" != --inside ]; then
  # Ends the test as needs_tool does if a tool is missing, else runs the script again under
  # xvfb-run -a with a screen of SCREEN ("" for xvfb-run's own).
  #   under_xvfb SCREEN TOOL...
  under_xvfb() {
    local screen=$1
    shift
    needs_tool "$@"
    exec xvfb-run -a ${screen:+-s "-screen 0 $screen"} "$0" "$bin_dir" --inside
  }
  return 0
fi

work=$(mktemp -d)
terminal_pid=
cleanup_more() { :; }
fail_more() { :; }
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  if [ -n "$terminal_pid" ]; then kill "$terminal_pid" 2>/dev/null || true; fi
  cleanup_more
  end_own_processes
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  fail_more
  exit 1
}
cp "$bin_dir/zlvv1.dat" "$work/"
