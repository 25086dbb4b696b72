#!/usr/bin/env bash
# Lighthouse's scores for the web build's site, desktop and phone, in Debian's Chromium.
#   bench/lighthouse.sh [SITE_DIR] [RUNS]   (after ./build.sh web; build-web/site, 3 runs)
# Lighthouse comes from npm into build-web/lighthouse/ (12.x: the last for Node 20). Prints,
# per form factor and run, the four category scores and the performance figures behind them.
set -euo pipefail
site=$(realpath "${1:-build-web/site}")
runs=${2:-3}
tools=$(realpath -m "$(dirname "$0")/../build-web/lighthouse")
if [ ! -x "$tools/node_modules/.bin/lighthouse" ]; then
  mkdir -p "$tools"
  npm install --prefix "$tools" --no-audit --no-fund --silent lighthouse@12.8.2 >/dev/null
fi
out=$(mktemp -d)
python3 -m http.server --bind 127.0.0.1 --directory "$site" 0 >"$out/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$out"' EXIT
for _ in $(seq 50); do
  port=$(grep -oE 'port [0-9]+' "$out/server.log" | grep -oE '[0-9]+' || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start" >&2; exit 1; }
flags="--headless=new --disable-gpu --no-first-run --disable-dev-shm-usage"
[ "$(id -u)" -eq 0 ] && flags="$flags --no-sandbox"
for form in desktop mobile; do
  preset=()
  [ "$form" = desktop ] && preset=(--preset=desktop)
  for run in $(seq "$runs"); do
    CHROME_PATH=/usr/bin/chromium "$tools/node_modules/.bin/lighthouse" \
      "http://127.0.0.1:$port/" "${preset[@]}" --quiet --chrome-flags="$flags" \
      --output=json --output-path="$out/$form-$run.json" >/dev/null 2>&1
    python3 - "$form" "$run" "$out/$form-$run.json" <<'PY'
import json, sys
form, run, path = sys.argv[1:]
report = json.load(open(path))
scores = " ".join("%s %d" % (name, round(100 * report["categories"][name]["score"]))
                  for name in ("performance", "accessibility", "best-practices", "seo"))
audits = report["audits"]
figures = ", ".join("%s %s" % (name, audits[key]["displayValue"]) for name, key in (
    ("FCP", "first-contentful-paint"), ("LCP", "largest-contentful-paint"),
    ("TBT", "total-blocking-time"), ("CLS", "cumulative-layout-shift"),
    ("SI", "speed-index")))
print("%s run %s: %s; %s" % (form, run, scores, figures))
PY
  done
done
