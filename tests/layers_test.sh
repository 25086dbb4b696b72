#!/usr/bin/env bash
# The layer check itself: each small tree below holds one include, and the check must pass it
# or name it.
set -uo pipefail
check=$(dirname "${BASH_SOURCE[0]}")/layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

failures=0
# expected status | file | the include it holds
cases=(
  "0|pc/graphics.cpp|files/regular_file.h"
  "0|stereo/background.cpp|pc/graphics.h"
  "0|frontends/frontends.cpp|frontends/window/window.h"
  "1|pc/display.cpp|screen/present.h"
  "1|files/png_write.cpp|pc/display.h"
  "1|stereo/background.cpp|pc/display.h"
  "1|screens/title.cpp|stereo/background.h"
  "1|frontends/terminal/session.cpp|frontends/window/window.h"
  "1|analysis/hidden_picture.cpp|frontends/window/window.h"
  "1|tools/common/arguments.cpp|pc/display.h"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r expected file target <<<"$entry"
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf '#include <vector>\n#include "%s"\n' "$target" >"$tree/$file"
  output=$(bash "$check" "$tree")
  status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $file including $target: status $status, expected $expected: $output"
    failures=$((failures + 1))
  elif [ "$expected" -eq 1 ] && ! grep -q "^$file:2 includes $target" <<<"$output"; then
    echo "FAIL: $file including $target is not named: $output"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "all ${#cases[@]} cases as expected"
exit $((failures > 0))
