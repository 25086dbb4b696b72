#!/usr/bin/env bash
# Every #include points down the layers: a file may include its own folder and the folders
# its row names, nothing above. The program sees of the PC only the services it calls; the
# front ends never include each other.
#   layers.sh ROOT     prints each include that runs back up and exits 1 when there is one
set -uo pipefail
root=${1:?usage: layers.sh ROOT}
cd "$root" || exit 2

below_program="pc/graphics.h pc/console.h pc/clib.h"
# folder (or file), then what it may include besides itself; longest match wins.
rules=(
  "base|"
  "files|base"
  "pc|files base"
  "common|$below_program"
  "glyphs|common $below_program"
  "stereo|common $below_program"
  "screens|common $below_program"
  "app|glyphs screens stereo common $below_program"
  "app/main.cpp|app common files pc base frontends/frontends.h"
  "analysis|stereo/geometry.h common/records.h files base"
  "screen|analysis pc files base"
  "frontends/window|screen analysis pc files base"
  "frontends/terminal|pc files base"
  "frontends/browser|screen analysis maker pc files base"
  "frontends|frontends/window frontends/terminal frontends/browser pc files base"
  "maker|files base"
  "tools/common|base"
  "tools/data|pc files base"
  "tools|tools/common app common glyphs stereo screens analysis maker screen pc files base"
)

rule_for() {
  local path=$1 best="" best_allowed="" entry place
  for entry in "${rules[@]}"; do
    place=${entry%%|*}
    if [[ $path == "$place" || $path == "$place"/* ]] && [ ${#place} -gt ${#best} ]; then
      best=$place
      best_allowed=${entry#*|}
    fi
  done
  [ -n "$best" ] && printf '%s|%s\n' "$best" "$best_allowed"
}

allowed_include() {
  local target=$1 own=$2 allowed=$3 place
  [[ $target == "$own"/* ]] && return 0
  for place in $allowed; do
    [[ $target == "$place" || $target == "$place"/* ]] && return 0
  done
  return 1
}

status=0
checked=0
while IFS= read -r -d '' file; do
  file=${file#./}
  rule=$(rule_for "$file") || continue
  [ -n "$rule" ] || continue
  own=${rule%%|*}
  allowed=${rule#*|}
  checked=$((checked + 1))
  while IFS=: read -r line target; do
    # Includes by the project's own paths name a folder; generated files and system headers
    # do not.
    [[ $target == */* ]] || continue
    if ! allowed_include "$target" "$own" "$allowed"; then
      echo "$file:$line includes $target, above or beside its layer ($own may include: ${allowed:-nothing else})"
      status=1
    fi
  done < <(grep -n -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
    sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
done < <(find . \( -path ./tests -o -path ./bench -o -path './build*' -o -path ./.git \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print0)

if [ "$checked" -eq 0 ]; then
  echo "no source files found under $root"
  exit 1
fi
exit $status
