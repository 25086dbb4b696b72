#!/usr/bin/env bash
# zelvane-render as a user runs it, whole processes, beside the floor (a static program that
# only writes the same file durably) and a peer program: ROUNDS rounds (default 15), each
# running every command RUNS times (default 10) in turn, the order reversed every other round,
# so that a slow moment of the machine lands on all of them alike. Each ratio is the median
# of its per-round ratios of mean times, with the lowest and highest. Then the peak memory.
#   bench/processes.sh [BUILD_DIR [OTHER_RENDER...]]
# BUILD_DIR defaults to build (a release build). OTHER_RENDER: more zelvane-render binaries,
# an older build say, measured in the same rounds at both scales. The peer's source is looked for in
# ../shared/peers/stereograph beside the checkout, or in $STEREOGRAPH_SOURCE.
# ROUNDS and RUNS come from the environment.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
shift || true
# The rounds run in a folder of their own, so a path from here is made whole; a bare name is
# looked up on PATH as before.
others=()
for other in "$@"; do
  case $other in
  */*) other=$(cd "$(dirname "$other")" && pwd)/$(basename "$other") ;;
  esac
  command -v "$other" >/dev/null || {
    echo "no $other to measure beside zelvane-render" >&2
    exit 1
  }
  others+=("$other")
done
render=$build/bin/zelvane-render
glyphs=$build/bin/zlvv1.dat
peer_source=${STEREOGRAPH_SOURCE:-$root/../shared/peers/stereograph}
rounds=${ROUNDS:-15}
runs=${RUNS:-10}
for tool in hyperfine gcc python3; do
  command -v "$tool" >/dev/null || {
    echo "needs $tool (./build.sh test installs it)" >&2
    exit 1
  }
done
[ -x "$render" ] || {
  echo "no $render: build first (./build.sh test, or cmake --build --preset release)" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=(--glyphs "$glyphs" --seed 4711 MWB)

# shellcheck source=rounds.sh
source "$here/rounds.sh"
# The commands, by name (command_row), and the ratios to report, "A B" for A / B. Add a row to
# each to measure another program in the same rounds.
ratios=()

# A floor writes the very bytes zelvane-render writes, through a temporary file, fsync, rename
# and fsync of the folder.
floor_for() {
  local name=$1
  shift
  "$render" "$@" -o "$work/$name.png" >/dev/null
  mkdir -p "$work/$name"
  od -An -v -tu1 "$work/$name.png" | tr -s ' \n' ',,' | sed 's/^,//' >"$work/$name/picture.inc"
  gcc -O2 -static -I"$work/$name" -o "$work/$name/floor" "$here/floor.c"
  command_row "$name" "$work/$name/floor $work/$name-out.png"
}

command_row zelvane-render "$render ${picture[*]} -o $work/zelvane.png"
floor_for floor "${picture[@]}"
ratios+=("zelvane-render floor")
command_row zelvane-render-8 "$render --scale 8 ${picture[*]} -o $work/zelvane-8.png"
floor_for floor-8 --scale 8 "${picture[@]}"
ratios+=("zelvane-render-8 floor-8")
for i in "${!others[@]}"; do
  command_row "other-$((i + 1))" "${others[$i]} ${picture[*]} -o $work/other.png"
  ratios+=("other-$((i + 1)) zelvane-render")
  command_row "other-$((i + 1))-8" "${others[$i]} --scale 8 ${picture[*]} -o $work/other-8.png"
  ratios+=("other-$((i + 1))-8 zelvane-render-8")
done
if [ -f "$peer_source/stereograph.c" ]; then
  mkdir "$work/peer"
  cp "$peer_source"/*.c "$peer_source"/*.h "$peer_source"/mwb-depth.png "$work/peer/"
  (cd "$work/peer" && gcc -O2 -fcommon -w -Dlinux -DSTEREOGRAPH_ONLY -DX11GUI -o stereograph \
    stereograph.c renderer.c gfxio.c -ljpeg -lpng -lz -lm -lX11 -ldl)
  command_row stereograph \
    "$work/peer/stereograph -b $work/peer/mwb-depth.png -w 100 -M -a 1 -f png -o $work/peer.png"
  ratios+=("stereograph zelvane-render")
else
  echo "no peer source in $peer_source: measuring without it" >&2
fi
gcc -O2 -static -o "$work/peak_memory" "$here/peak_memory.c"

cd "$work"
run_rounds "$rounds" "$runs" 3 "$work"
printf '%s\n' "${ratios[@]}" >"$work/ratios"

python3 - "$here" "$work" "$rounds" "$runs" "$render" "$glyphs" <<'EOF'
import sys
sys.dont_write_bytecode = True  # nothing left in the checkout
sys.path.insert(0, sys.argv[1])
from rounds import peak, summarise
work, rounds, runs, render, glyphs = sys.argv[2], int(sys.argv[3]), *sys.argv[4:7]
summarise(work, rounds, runs, "MWB, seed 4711", 2)
for scale in (1, 8):
    print("peak memory at --scale %d: %s over 5 runs" % (scale, peak(work, [
        render, "--glyphs", glyphs, "--seed", "4711", "--scale", str(scale), "-o", "scaled.png",
        "MWB"], 5)))
EOF

# zelvane-make beside the same peer, from depth maps at 1920 x 1080 and 7680 x 4320, with its
# thread scaling and peak memory: a script of its own, since the peer's large pictures take
# seconds a run. SKIP_MAKE=1 leaves it out.
if [ -z "${SKIP_MAKE:-}" ]; then
  echo
  STEREOGRAPH_SOURCE=$peer_source "$here/make_processes.sh" "$build"
fi
