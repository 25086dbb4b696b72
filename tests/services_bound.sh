#!/usr/bin/env bash
# Every service the program calls must bind to ours, never to the C library's function of the
# same name: a call whose declaration went missing would compile against <cstdlib> and the
# like, and link silently.
#   services_bound.sh NM HEADER... -- OBJECT...
set -euo pipefail
nm=$1
shift
headers=()
while [ "$1" != "--" ]; do
  headers+=("$1")
  shift
done
shift

# The functions the service headers declare: a name right before "(" on a declaration line.
services=$(grep -hoE '^(\[\[noreturn\]\] )?[A-Za-z_][A-Za-z0-9_:<>* ]*[ *]([A-Za-z_][A-Za-z0-9_]*)\(' "${headers[@]}" |
  sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*)\($/\1/' | sort -u)
[ "$(echo "$services" | wc -l)" -ge 20 ] || {
  echo "found too few services in the headers: $services"
  exit 1
}

undefined=$("$nm" -u "$@" | awk '{print $NF}' | sort -u)
status=0
for name in $services; do
  if grep -qx "$name" <<<"$undefined"; then
    echo "the program calls the C library's $name, not ours: is its declaration missing?"
    status=1
  fi
done
# The check sees the program's calls at all: srand and exit are called through ours.
for mangled in _ZN7zelvane5srandEj _ZN7zelvane4exitEi; do
  grep -qx "$mangled" <<<"$undefined" || {
    echo "no call to $mangled seen: the objects were not read"
    status=1
  }
done
exit $status
