#!/usr/bin/env bash
# Instructions counted by callgrind, which the machine's load does not move: the program's
# field, letter and whole picture against their same-draws floors, and zelvane-render at
# scales 1 and 8, whole and by part. The steady figure beside the timings of in_memory.sh and
# processes.sh. callgrind counts each byte a string instruction (rep stos) stores as one, so
# clearing memory weighs more here than it takes in time.
#   bench/instructions.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$(dirname "$here")/build}" && pwd)
command -v valgrind >/dev/null || {
  echo "needs valgrind (./build.sh test installs it)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {  # OUTPUT COMMAND...: callgrind's inclusive counts, one "count function" a line
  local out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$work/$out.cg" "$@" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes --threshold=100 "$work/$out.cg" 2>/dev/null |
    sed -n 's/^ *\([0-9,]*\) ([ 0-9.]*%)  [^:]*:\(.*\) \[.*$/\1 \2/p; s/^ *\([0-9,]*\) .*PROGRAM TOTALS$/\1 TOTAL/p' |
    tr -d , >"$work/$out.txt"
}
count draws "$build/bin/zelvane_draws_count"
picture=(--glyphs "$build/bin/zlvv1.dat" --seed 4711 MWB)
count render-1 "$build/bin/zelvane-render" "${picture[@]}" -o "$work/1.png"
count render-8 "$build/bin/zelvane-render" --scale 8 "${picture[@]}" -o "$work/8.png"

python3 - "$work" <<'PY'
import re, sys
work = sys.argv[1]
def counts(name):
    table = {}
    for line in open("%s/%s.txt" % (work, name)):
        number, function = line.split(" ", 1)
        table.setdefault(function.strip(), int(number))
    return table
def find(table, pattern):
    hits = [n for f, n in table.items() if re.search(pattern, f)]
    if not hits:
        sys.exit("instructions.sh: no function matching %s" % pattern)
    return max(hits)
draws = counts("draws")
print("instructions, callgrind; the program against its same-draws floor:")
for part in ("Field", "Letter", "Picture"):
    program = find(draws, r"::program%s\(" % part)
    floor = find(draws, r"::floor%sOnce\(" % part)
    print("  %-8s %10d against %10d: %.2fx" % (part.lower(), program, floor, program / floor))
for scale in (1, 8):
    render = counts("render-%d" % scale)
    total = render["TOTAL"]
    parts = [("the program", r"zelvane::runMainLoop\(\)"), ("letters", r"zelvane::embedLetter\("),
             ("field", r"zelvane::drawBackground\(\)"), ("the PNG made and written", r"::writePng\(")]
    shown = ", ".join("%s %.2f" % (name, find(render, pattern) / 1e6) for name, pattern in parts)
    print("zelvane-render --scale %d: %.2f million in all; %s" % (scale, total / 1e6, shown))
PY
