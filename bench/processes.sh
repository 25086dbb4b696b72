#!/usr/bin/env bash
# zelvane-render as a user runs it, a whole process, beside a peer program and the floor, in
# one hyperfine run; prints the ratios and the peak memory at scales 1 and 8.
#   bench/processes.sh [BUILD_DIR [OTHER_RENDER...]]
# BUILD_DIR defaults to build (a release build). OTHER_RENDER: more zelvane-render binaries,
# an older build say, measured in the same run. The peer's source is looked for in
# ../shared/peers/stereograph beside the checkout, or in $STEREOGRAPH_SOURCE.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
shift || true
others=("$@")
render=$build/bin/zelvane-render
glyphs=$build/bin/zlvv1.dat
peer_source=${STEREOGRAPH_SOURCE:-$root/../shared/peers/stereograph}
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

# The floor writes the very bytes zelvane-render writes.
"$render" "${picture[@]}" -o "$work/reference.png" >/dev/null
od -An -v -tu1 "$work/reference.png" | tr -s ' \n' ',,' | sed 's/^,//' >"$work/picture.inc"
gcc -O2 -static -I"$work" -o "$work/floor" "$here/floor.c"
gcc -O2 -static -o "$work/peak_memory" "$here/peak_memory.c"

# The floor right after zelvane-render: the two fsyncs it is mostly made of cost more or less
# from one second to the next, and the peer's runs take seconds.
commands=(-n zelvane-render "$render ${picture[*]} -o $work/zelvane.png"
  -n floor "$work/floor $work/floor.png")
for i in "${!others[@]}"; do
  commands+=(-n "other-$((i + 1))" "${others[$i]} ${picture[*]} -o $work/other.png")
done
if [ -f "$peer_source/stereograph.c" ]; then
  mkdir "$work/peer"
  cp "$peer_source"/*.c "$peer_source"/*.h "$peer_source"/mwb-depth.png "$work/peer/"
  (cd "$work/peer" && gcc -O2 -fcommon -w -Dlinux -DSTEREOGRAPH_ONLY -DX11GUI -o stereograph \
    stereograph.c renderer.c gfxio.c -ljpeg -lpng -lz -lm -lX11 -ldl)
  commands+=(-n stereograph
    "$work/peer/stereograph -b $work/peer/mwb-depth.png -w 100 -M -a 1 -f png -o $work/peer.png")
else
  echo "no peer source in $peer_source: measuring without it" >&2
fi

cd "$work"
hyperfine -N --warmup 20 --min-runs 200 --export-json "$work/times.json" "${commands[@]}" >&2

python3 - "$work/times.json" "$render" "$glyphs" "$work" <<'EOF'
import json, subprocess, sys
times = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
render, glyphs, work = sys.argv[2:5]
def mean(name): return times[name]["mean"]
print("whole process, 640 x 480 PNG of MWB, seed 4711, mean of %d+ runs:" % min(
    len(r["times"]) for r in times.values()))
for name, r in times.items():
    print("  %-15s %7.2f ms  (median %.2f)" % (name, r["mean"] * 1e3, r["median"] * 1e3))
if "stereograph" in times:
    print("stereograph / zelvane-render: %.1fx" % (mean("stereograph") / mean("zelvane-render")))
print("zelvane-render / floor: %.2fx" % (mean("zelvane-render") / mean("floor")))
for name in times:
    if name.startswith("other-"):
        print("%s / zelvane-render: %.2fx" % (name, mean(name) / mean("zelvane-render")))
for scale in (1, 8):
    kilobytes = subprocess.run([work + "/peak_memory", render, "--glyphs", glyphs, "--seed",
                                "4711", "--scale", str(scale), "-o", work + "/scaled.png", "MWB"],
                               check=True, capture_output=True, text=True).stdout
    print("peak memory at --scale %d: %.1f MB" % (scale, int(kilobytes) / 1024))
EOF
