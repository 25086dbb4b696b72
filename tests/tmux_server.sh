# shellcheck shell=bash
# A tmux server of the script's own, for the scripts that run zelvane in a tmux pane.
#   source tmux_server.sh NAME
# Sets socket, zelvane-NAME-PID, apart from every other server on the machine, and defines
# stop_tmux_server: it ends that server and removes its socket file. The file's place is
# worked out, not asked of the server, which may have ended with its last pane and left the
# file behind. What the panes started, even where it left tmux (a detached GNU screen), ends
# with it.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_script.sh"
socket="zelvane-$1-$$"

stop_tmux_server() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  end_own_processes
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
}
