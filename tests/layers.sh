#!/usr/bin/env bash
# Every #include points down the layers, and every namespace names the folders of its file.
# A file may include its own folder and the folders its row names, nothing above. The program
# sees of the PC only the services it calls; the front ends never include each other.
#   layers.sh ROOT     prints each include that runs back up and each namespace that names
#                      no folder of its file, and exits 1 when there is one
set -uo pipefail
root=${1:?usage: layers.sh ROOT}
cd "$root" || exit 2

below_program="pc/graphics.h pc/console.h pc/clib.h"
# The layers, lowest first: a folder (or file), then what it may include besides itself; the
# longest match wins.
rules=(
  "base|"
  "files|base"
  "files/png|files base"
  "pc|files base"
  "program|$below_program"
  "analysis|program/stereo/geometry.h program/records.h files base"
  "maker|files base"
  "frontends/pixels|analysis pc files base"
  "frontends/window|frontends/pixels analysis pc files base"
  "frontends/terminal|pc files base"
  "frontends/browser|frontends/pixels analysis maker pc files base"
  "frontends|frontends/window/window.h frontends/terminal/terminal.h frontends/terminal/session.h frontends/browser/browser.h pc files base"
  "tools/command_line|base"
  "tools/generators|pc files base"
  "tools/zelvane|tools/command_line program frontends/frontends.h pc files base"
  "tools|tools/command_line program analysis maker frontends/pixels pc files base"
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

# Its own folder, but not a folder inside it that is a layer of its own (files/png from files/).
allowed_include() {
  local target=$1 own=$2 allowed=$3 place target_rule
  if [[ $target == "$own"/* ]]; then
    target_rule=$(rule_for "$target")
    [ "${target_rule%%|*}" = "$own" ] && return 0
  fi
  for place in $allowed; do
    [[ $target == "$place" || $target == "$place"/* ]] && return 0
  done
  return 1
}

# Each zelvane namespace a file opens, whole ("zelvane::frontends::terminal"), one a line, from
# the declarations at the left margin and their closing comments.
namespaces_of() {
  awk '
    /^namespace [A-Za-z_:]+ \{/ { stack[++depth] = $2; name = stack[1];
      for (i = 2; i <= depth; i++) name = name "::" stack[i]; print name; next }
    /^}  \/\/ namespace [A-Za-z_:]+$/ { if (depth > 0) depth-- }
  ' "$1"
}

# A namespace names its file's folders when what follows "zelvane" (a last "detail" aside)
# is where the file lies, or the start of it; for tests and benchmarks, also where the code
# they test lies.
namespace_fits() {
  local file=$1 namespace=$2 folders rest
  [[ $namespace == zelvane || $namespace == zelvane::* ]] || return 0
  rest=${namespace#zelvane}
  rest=${rest#::}
  rest=${rest%::detail}
  [ "$rest" = detail ] && rest=""
  [ -z "$rest" ] && return 0
  folders=$(dirname "$file")
  for place in "$folders" "${folders#tests/}" "${folders#bench/}"; do
    [[ "$place/" == "${rest//:://}/"* ]] && return 0
  done
  return 1
}

status=0
checked=0
while IFS= read -r -d '' file; do
  file=${file#./}
  while IFS= read -r namespace; do
    if ! namespace_fits "$file" "$namespace"; then
      echo "$file: namespace $namespace names no folder of its path"
      status=1
    fi
  done < <(namespaces_of "$file")
  [[ $file == tests/* || $file == bench/* ]] && continue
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
done < <(find . \( -path './build*' -o -path ./.git \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print0)

if [ "$checked" -eq 0 ]; then
  echo "no source files found under $root"
  exit 1
fi
exit $status
