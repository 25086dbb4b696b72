#!/usr/bin/env bash
# The README's "about N KB" for the site holds for the site this build made, within 5%.
#   site_size.sh README.md SITE_DIR
set -euo pipefail
readme=$1
site=$2
claimed=$(grep -oE 'static files \(about [0-9]+ KB\)' "$readme" | grep -oE '[0-9]+' || true)
[ -n "$claimed" ] || { echo "FAIL: the README states no size for the site"; exit 1; }
bytes=$(find "$site" -type f -printf '%s\n' | awk '{ sum += $1 } END { print sum }')
actual=$(((bytes + 500) / 1000))
if [ $((actual * 20)) -lt $((claimed * 19)) ] || [ $((actual * 20)) -gt $((claimed * 21)) ]; then
  echo "FAIL: the README says the site is about $claimed KB; it is $actual KB ($bytes bytes)"
  exit 1
fi
echo "the site is $actual KB; the README says about $claimed KB"
