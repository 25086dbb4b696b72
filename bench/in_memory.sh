#!/usr/bin/env bash
# The in-process benchmarks, each as a ratio to one copy of the framebuffer measured in the
# same run, medians of 5.
#   bench/in_memory.sh [BUILD_DIR [BENCHMARK_FILTER]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build}
filter=${2:-.}
"$build/bin/zelvane_bench" --benchmark_filter="$filter|copyFramebuffer" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"]
floor = next(b["real_time"] * {"us": 1, "ms": 1e3, "ns": 1e-3}[b["time_unit"]]
             for b in runs if b["run_name"] == "copyFramebuffer")
print("medians of 5; floor: copyFramebuffer, %.0f us" % floor)
for b in runs:
    us = b["real_time"] * {"us": 1, "ms": 1e3, "ns": 1e-3}[b["time_unit"]]
    print("  %-32s %10.1f us  %7.2fx" % (b["run_name"], us, us / floor))
'

# The terminal, a whole session on a pty each iteration: kitty against sixel.
"$build/bin/zelvane_terminal_bench" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = {b["run_name"].split("/")[1]: b for b in json.load(sys.stdin)["benchmarks"]}
for name, b in runs.items():
    print("terminal, confirming key to the last byte, %-5s %6.2f ms, %5.1f KB" % (
        name, b["real_time"], b["bytes"] / 1000))
print("kitty / sixel: %.2fx" % (runs["kitty"]["real_time"] / runs["sixel"]["real_time"]))
'
