#!/usr/bin/env bash
# Sets up a Debian 12 machine for Zelvane, builds it, and runs it or its tests.
#   ./build.sh run    build, then start zelvane in build/bin
#   ./build.sh test   build, then run every test, in the release and the sanitizer build
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake g++ make pkg-config git
  libpng-dev zlib1g-dev libfreetype-dev fonts-dejavu-core libsdl2-dev unifont
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick python3-xlib tmux xterm libsixel-dev pngcheck
  desktop-file-utils appstream mandoc man-db lintian dpkg-dev file
  hyperfine libjpeg-dev libx11-dev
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

case "${1:-}" in
  run)
    install_missing
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$jobs"
    cd build/bin
    exec ./zelvane
    ;;
  test)
    install_missing
    for preset in release sanitize; do
      echo "== $preset build =="
      cmake --preset "$preset" -DZELVANE_WERROR=ON >/dev/null
      cmake --build --preset "$preset" -j "$jobs"
      ctest --preset "$preset" -j "$jobs" --output-on-failure
    done
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
