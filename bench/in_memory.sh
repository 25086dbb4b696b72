#!/usr/bin/env bash
# The in-process benchmarks, each case against the reference that does its work at the least,
# measured beside it in the same round; ROUNDS rounds (default 7), each case once a round, and
# for each pair the median of the per-round ratios with their range. Then the terminal: the
# picture through zelvane against the same bytes replayed through the same pty.
#   bench/in_memory.sh [BUILD_DIR [ROUNDS]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build}
rounds=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case / reference: the two run next to each other in every round.
pairs=(
  "wholePicture sameDrawsFloor"
  "drawBackgroundAt/vga_640x480 fieldFloor"
  "embedBoldLetter letterFloor"
  "pngLevel/scale:1/level:1 pngLevel/scale:1/level:0"
  "encodePngAtScale/8 encodePngAtScale/1"
  "kittyEncoder sixelEncoder"
)
filter=$(printf '%s\n' "${pairs[@]}" | tr ' ' '\n' | sed 's/[/:]/./g; s/^/^/; s/$/$/' | paste -sd'|')
for round in $(seq "$rounds"); do
  "$build/bin/zelvane_bench" --benchmark_filter="$filter" --benchmark_min_time=0.2 \
    --benchmark_format=json >"$work/round-$round.json" 2>/dev/null
done
printf '%s\n' "${pairs[@]}" >"$work/pairs"
python3 - "$work" "$rounds" <<'EOF'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
unit = {"ns": 1e-3, "us": 1, "ms": 1e3}
times, sizes = [], {}
for r in range(1, rounds + 1):
    runs = json.load(open("%s/round-%d.json" % (work, r)))["benchmarks"]
    times.append({b["run_name"]: b["real_time"] * unit[b["time_unit"]] for b in runs})
    for b in runs:
        if "bytes" in b:
            sizes[b["run_name"]] = b["bytes"]
print("%d rounds; each case against its reference in the same round: median of the per-round"
      " ratios [lowest - highest]" % rounds)
for line in open(work + "/pairs"):
    case, reference = line.split()
    ratios = sorted(t[case] / t[reference] for t in times)
    us = statistics.median(t[case] for t in times)
    print("  %-30s / %-26s %5.2fx [%.2f - %.2f]  (%.0f us)" % (
        case, reference, statistics.median(ratios), ratios[0], ratios[-1], us))
for name, size in sorted(sizes.items()):
    print("  bytes of %-30s %8.0f" % (name, size))
EOF

# The terminal, a whole session on a pty each iteration and its bytes replayed right after.
"$build/bin/zelvane_terminal_bench" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    print("terminal %-5s confirming key to the last byte %6.2f ms, the same bytes replayed "
          "%5.2f ms: %.2fx [%.2f - %.2f], %.1f KB" % (
              b["run_name"].split("/")[1], b["real_time"], b["replayed_ms"], b["x_replayed"],
              b["x_replayed_low"], b["x_replayed_high"], b["bytes"] / 1000))
'
