#!/usr/bin/env bash
# Sets up a Debian 12 machine for Zelvane, builds it, and runs it or its tests.
#   ./build.sh run    build, then start zelvane in the folder it was called from
#   ./build.sh test   build, then run every test, in the release and the sanitizer build and
#                     in a browser
#   ./build.sh web [PORT]  build the web page into build-web/site and serve it on
#                     127.0.0.1:PORT (8000 if none is given)
set -euo pipefail
# Called with an empty environment (env -i), bash finds commands on a PATH of its own but does
# not pass it on, and dpkg refuses to run without one; HOME, which some terminals in the tests
# cannot do without (mlterm ends at once), comes from the password file, as a login's does.
printenv PATH >/dev/null || export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
if [ -z "${HOME:-}" ]; then
  HOME=$(getent passwd "$(id -u)" | cut -d: -f6)
  export HOME
fi
# Zelvane runs where the user stands (its pictures are saved there); it finds its letters
# beside itself.
user_folder=$PWD
cd "$(dirname "$0")"

# What building and running needs; the tests and the web build add their own.
packages=(
  cmake g++ make pkg-config git
  libpng-dev zlib1g-dev libdeflate-dev libfreetype-dev libfontconfig-dev libharfbuzz-dev
  libfribidi-dev fonts-dejavu-core libsdl2-dev unifont imagemagick
  libgtest-dev libbenchmark-dev libsixel-dev libncurses-dev pngcheck nlohmann-json3-dev libjpeg-dev
)
web_packages=(emscripten binaryen gzip python3)
test_packages=(
  xvfb xauth xdotool python3-xlib openbox tmux screen xterm mlterm qterminal stterm sakura
  kitty konsole foot weston libgl1-mesa-dri
  desktop-file-utils appstream mandoc man-db lintian dpkg-dev file
  hyperfine valgrind libx11-dev
  fonts-dejavu-extra fonts-droid-fallback
  "${web_packages[@]}" chromium chromium-driver python3-selenium python3-pil
)

install_missing() {
  local missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

# Debian's emscripten finds its JavaScript modules (acorn) there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The web page, built with the tools of the native release build.
build_web() {
  cmake --preset release "$@" >/dev/null
  cmake --build --preset release -j "$jobs" --target zelvane-text-font zelvane-glyphs zelvane-render \
    zelvane-reveal zelvane-make
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DZELVANE_HOST_BUILD="$PWD/build" \
    "$@" >/dev/null
  cmake --build build-web -j "$jobs"
}

case "${1:-}" in
  run)
    install_missing
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$jobs"
    zelvane=$PWD/build/bin/zelvane
    cd "$user_folder"
    exec "$zelvane"
    ;;
  test)
    packages+=("${test_packages[@]}")
    install_missing
    # Everything the tests use is installed now: a test that finds a package missing fails
    # rather than skips, so that a package missing from the lists shows.
    export ZELVANE_ALL_INSTALLED=1
    # The terminals and multiplexers in the tests draw the text screen's box and shade
    # characters only in a UTF-8 locale: where the caller has none, C.UTF-8, which every
    # Debian has. (Zelvane itself, under ./build.sh run, keeps the caller's.)
    if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
      export LC_ALL=C.UTF-8
      unset LANGUAGE
    fi
    for preset in release sanitize; do
      echo "== $preset build =="
      cmake --preset "$preset" -DZELVANE_WERROR=ON >/dev/null
      cmake --build --preset "$preset" -j "$jobs"
      ctest --preset "$preset" -j "$jobs" --output-on-failure
    done
    echo "== web build =="
    build_web -DZELVANE_WERROR=ON
    ctest --test-dir build-web --output-on-failure
    ;;
  fuzz)
    # Each harness for ZELVANE_FUZZ_SECONDS (30) from its seeds and what earlier runs found; an
    # input that fails is kept in build-fuzz/artifacts/HARNESS/.
    packages+=(clang libclang-rt-14-dev)
    install_missing
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs"
    failed=()
    for seeds in tests/fuzz/corpus/*/; do
      harness=$(basename "$seeds")
      corpus=build-fuzz/corpus/$harness
      artifacts=build-fuzz/artifacts/$harness/
      mkdir -p "$corpus" "$artifacts"
      cp "$seeds"* "$corpus"/
      # A fixed seed and count by default, so the same tree always gets the same verdict; a
      # time (ZELVANE_FUZZ_SECONDS) for searching further by hand.
      if [ -n "${ZELVANE_FUZZ_SECONDS:-}" ]; then
        budget=(-max_total_time="$ZELVANE_FUZZ_SECONDS")
      else
        budget=(-seed=1 -runs="${ZELVANE_FUZZ_RUNS:-100000}")
      fi
      echo "== fuzz $harness: ${budget[*]} =="
      if ! "build-fuzz/bin/${harness}_fuzz" "${budget[@]}" \
        -rss_limit_mb=2048 -artifact_prefix="$artifacts" "$corpus" >"build-fuzz/$harness.log" 2>&1; then
        tail -n 30 "build-fuzz/$harness.log"
        failed+=("$harness")
      fi
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/artifacts/)" >&2
      exit 1
    fi
    ;;
  web)
    port=${2:-8000}
    packages+=("${web_packages[@]}")
    install_missing
    build_web
    echo "Zelvane is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
    exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
    ;;
  *)
    echo "usage: $0 run|test|fuzz|web [PORT]" >&2
    exit 2
    ;;
esac
