#!/usr/bin/env bash
# The layer check itself: each small tree below holds one include or one namespace, and the
# check must pass it or name it.
set -uo pipefail
check=$(dirname "${BASH_SOURCE[0]}")/layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

failures=0
# expected status | file | the include it holds
cases=(
  "0|pc/graphics.cpp|files/regular_file.h"
  "0|program/stereo/background.cpp|pc/graphics.h"
  "0|files/png/png_write.cpp|files/atomic_file.h"
  "0|frontends/frontends.cpp|frontends/window/window.h"
  "1|files/atomic_file.cpp|files/png/png_write.h"
  "1|pc/display.cpp|frontends/pixels/present.h"
  "1|files/png/png_write.cpp|pc/display.h"
  "1|program/stereo/background.cpp|pc/display.h"
  "1|frontends/terminal/session.cpp|frontends/window/window.h"
  "1|frontends/frontends.cpp|frontends/window/keys.h"
  "1|analysis/hidden_picture.cpp|frontends/window/window.h"
  "1|tools/command_line/command_line.cpp|pc/display.h"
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

# expected status | file | the namespace it opens
namespaces=(
  "0|pc/display.cpp|zelvane::pc"
  "0|pc/graphics.cpp|zelvane"
  "0|files/png/png_read.cpp|zelvane::files::png"
  "0|files/png/png_read.cpp|zelvane::files"
  "0|tests/pc/clib_test.cpp|zelvane::pc"
  "0|tests/tools/make/make_test.cpp|zelvane::tests"
  "0|pc/display.h|zelvane::pc::detail"
  "1|pc/display.cpp|zelvane::platform"
  "1|files/atomic_file.cpp|zelvane::files::png"
  "1|frontends/terminal/session.cpp|zelvane::frontends::window"
  "1|tests/pc/clib_test.cpp|zelvane::testing"
)
for entry in "${namespaces[@]}"; do
  IFS='|' read -r expected file namespace <<<"$entry"
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf 'namespace %s {\nint x;\n}  // namespace %s\n' "$namespace" "$namespace" >"$tree/$file"
  # The check needs a file under a layer to look at.
  mkdir -p "$tree/base" && echo '#pragma once' >"$tree/base/result.h"
  output=$(bash "$check" "$tree")
  status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $file in $namespace: status $status, expected $expected: $output"
    failures=$((failures + 1))
  elif [ "$expected" -eq 1 ] && ! grep -q "^$file: namespace $namespace " <<<"$output"; then
    echo "FAIL: $file in $namespace is not named: $output"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "all $((${#cases[@]} + ${#namespaces[@]})) cases as expected"
exit $((failures > 0))
