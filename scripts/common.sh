#!/usr/bin/env bash
# Shared by every script: the packages the project needs and the one install step.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  g++ cmake ninja-build pkg-config clang-format libicu-dev
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-websockets-dev libqrencode-dev liblo-dev
  libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont
  fonts-arphic-uming fonts-arphic-ukai fonts-wqy-microhei
  libmosquitto-dev mosquitto mosquitto-clients
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps imagemagick
  chromium chromium-driver python3-selenium
  dpkg-dev lintian
)

# Installs only what is missing, so a machine that has everything pays nothing.
ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update </dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
}

# How build/ is configured. scripts/run and scripts/test share it with the same options, so that
# neither makes the other compile anything again.
MAIN_BUILD_ARGS=(-DZANDREL_WERROR=ON)

# Configures and builds into $1 (default build/), extra CMake arguments after it. BUILD_TARGETS
# (space-separated) builds only those targets and what they need, instead of everything.
build_project() {
  local dir="${1:-build}"; shift || true
  local targets=()
  for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j "$(nproc)" "${targets[@]}"
}

# Every C++ source must already be in the project's .clang-format style.
check_format() {
  local files
  mapfile -t files < <(cd "$ROOT" && git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | grep -v '^./build')
  [ ${#files[@]} -eq 0 ] && return 0
  if ! (cd "$ROOT" && clang-format --dry-run -Werror "${files[@]}"); then
    echo "Unformatted sources: run clang-format -i on the files above." >&2
    return 1
  fi
}
