#!/usr/bin/env bash
# zelvane-make beside the peer program and beside libpng merely decoding the depth map, whole
# processes, from the same depth maps at 1920 x 1080 and 7680 x 4320: ROUNDS rounds (default
# 5), each running every command RUNS times (default 3) in turn, the order reversed every other
# round. Each ratio is the median of its per-round ratios of mean times, with the lowest and
# highest. Also zelvane-make on 1, 2, 4, 8 threads and one a core (all) at 7680 x 4320, from
# the full-size map and from the small one (where reading costs little), in the same rounds;
# the files' sizes; and the peak memory of each program at each size.
#   bench/make_processes.sh [BUILD_DIR [OTHER_MAKE...]]
# OTHER_MAKE: more zelvane-make binaries, an older build's say, measured in the same rounds.
# The peer is built from its source in ../shared/peers/stereograph beside the checkout, or in
# $STEREOGRAPH_SOURCE; without it only zelvane-make is measured.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
make=$build/bin/zelvane-make
others=()
for other in "${@:2}"; do
  other=$(cd "$(dirname "$other")" && pwd)/$(basename "$other")
  [ -x "$other" ] || {
    echo "no $other to measure beside zelvane-make" >&2
    exit 1
  }
  others+=("$other")
done
peer_source=${STEREOGRAPH_SOURCE:-$root/../shared/peers/stereograph}
rounds=${ROUNDS:-5}
runs=${RUNS:-3}
for tool in hyperfine gcc python3 convert; do
  command -v "$tool" >/dev/null || {
    echo "needs $tool (./build.sh test installs it)" >&2
    exit 1
  }
done
[ -x "$make" ] || {
  echo "no $make: build first (cmake --build --preset release)" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The same scene at both sizes: a dome, a raised box and a ring, in 8-bit grey, white near.
depth_map() {
  local width=$1 height=$2 name=$3
  convert -size "${width}x${height}" radial-gradient:'gray(55%)'-black \
    -fill 'gray(80%)' -draw "rectangle $((width / 10)),$((height / 6)) $((width * 3 / 10)),$((height * 5 / 6))" \
    -fill none -stroke white -strokewidth $((height / 40)) \
    -draw "circle $((width * 3 / 4)),$((height / 2)) $((width * 3 / 4 + height / 4)),$((height / 2))" \
    -depth 8 -define png:color-type=0 "$name"
}
depth_map 1920 1080 hd.png
depth_map 7680 4320 uhd.png

# shellcheck source=rounds.sh
source "$here/rounds.sh"
ratios=()
gcc -O2 -o decode_floor "$here/decode_floor.c" -lpng
command_row decode-7680 "$work/decode_floor uhd.png"
command_row make-1920 "$make --depth hd.png --seed 1 -o make-hd.png"
command_row make-7680 "$make --depth uhd.png --seed 1 -o make-uhd.png"
command_row make-7680-grey "$make --depth uhd.png --seed 1 --dots grey -o make-uhd-grey.png"
ratios+=("make-7680 decode-7680" "make-7680-grey decode-7680")
for threads in 1 2 4 8 all; do
  option=""
  [ "$threads" = all ] || option="--threads $threads"
  command_row "make-7680-t$threads" "$make --depth uhd.png --seed 1 $option -o make-t.png"
  command_row "small-7680-t$threads" \
    "$make --depth hd.png --size 7680x4320 --seed 1 $option -o make-small.png"
done
for threads in 2 4 8 all; do
  ratios+=("make-7680-t1 make-7680-t$threads")
done
for threads in 2 4 8 all; do
  ratios+=("small-7680-t1 small-7680-t$threads")
done
for i in "${!others[@]}"; do
  name=other-$((i + 1))
  command_row "$name" "${others[$i]} --depth uhd.png --seed 1 -o $name.png"
  command_row "$name-grey" "${others[$i]} --depth uhd.png --seed 1 --dots grey -o $name-grey.png"
  command_row "$name-small" "${others[$i]} --depth hd.png --size 7680x4320 --seed 1 -o $name-small.png"
  ratios+=("$name make-7680" "$name-grey make-7680-grey" "$name-small small-7680-tall")
done
peer=""
if [ -f "$peer_source/stereograph.c" ]; then
  mkdir peer
  cp "$peer_source"/*.c "$peer_source"/*.h peer/
  (cd peer && gcc -O2 -fcommon -w -Dlinux -DSTEREOGRAPH_ONLY -DX11GUI -o stereograph \
    stereograph.c renderer.c gfxio.c -ljpeg -lpng -lz -lm -lX11 -ldl)
  peer=$work/peer/stereograph
  # Random black and white dots, no anti-aliasing, a strip as wide as zelvane-make's far
  # plane at its defaults (63.5 mm at 96 dpi, half: 120 pixels).
  command_row peer-1920 "$peer -b hd.png -w 120 -M -a 1 -f png -o peer-hd.png"
  command_row peer-7680 "$peer -b uhd.png -w 120 -M -a 1 -f png -o peer-uhd.png"
  ratios=("peer-1920 make-1920" "peer-7680 make-7680" "${ratios[@]}")
else
  echo "no peer source in $peer_source: measuring without it" >&2
fi
gcc -O2 -static -o peak_memory "$here/peak_memory.c"

run_rounds "$rounds" "$runs" 1 "$work"
printf '%s\n' "${ratios[@]}" >ratios

python3 - "$here" "$work" "$rounds" "$runs" "$make" "$peer" <<'EOF'
import os
import sys
sys.dont_write_bytecode = True  # nothing left in the checkout
sys.path.insert(0, sys.argv[1])
from rounds import peak, summarise
work, rounds, runs, make, peer = sys.argv[2], int(sys.argv[3]), *sys.argv[4:7]
summarise(work, rounds, runs, "the same depth maps", 1)
for size, depth in (("1920", "hd.png"), ("7680", "uhd.png")):
    print("the file at %s: %d bytes" % (size, os.path.getsize("%s/make-%s.png" % (
        work, "hd" if size == "1920" else "uhd"))), end="")
    if size == "7680":
        print(", grey dots %d bytes" % os.path.getsize(work + "/make-uhd-grey.png"), end="")
    print()
    if size == "7680":
        for name in sorted(os.listdir(work)):
            if name.startswith("other-") and name.endswith(".png"):
                print("  %s: %d bytes" % (name, os.path.getsize(os.path.join(work, name))))
    print("peak memory at %s: zelvane-make %s" % (
        size, peak(work, [make, "--depth", depth, "--seed", "1", "-o", "peak.png"], 3)), end="")
    if peer:
        print(", peer %s" % peak(work, [peer, "-b", depth, "-w", "120", "-M", "-a", "1", "-f",
                                        "png", "-o", "peak-peer.png"], 3), end="")
    print()
EOF
