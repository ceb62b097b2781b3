#!/usr/bin/env bash
# Installs the Debian packages the project builds with (only those missing), then configures and builds
# one CMake preset. Usage: tools/setup.sh [preset]   (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libsqlite3-dev sqlite3
  libbullet-dev librecast-dev
  libsdl2-dev libsdl2-mixer-dev libimgui-dev libstb-dev libgl-dev libegl-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
)
preset="${1:-release}"
# The fuzz targets build with clang's libFuzzer (and symbolize their reports with LLVM's tool).
if [ "$preset" = fuzz ]; then PACKAGES+=(clang-14 libclang-rt-14-dev llvm-14); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" > /dev/null
if [ "$preset" = asan ]; then
  # The sanitizer pass needs only the test programs and the game they start (it plays a few levels too).
  targets=$(cmake --build --preset asan --target help | sed -n 's/^\([A-Za-z0-9_]*_tests\):.*/\1/p')
  cmake --build --preset "$preset" --target $targets ironhold
elif [ "$preset" = fuzz ]; then
  cmake --build --preset "$preset" --target fuzz_targets
else
  cmake --build --preset "$preset"
fi
