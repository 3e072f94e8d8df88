#!/usr/bin/env bash
# Installs everything the build, the tests and a local run need, then
# configures and builds into build/. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-svg-dev qt6-pdf-dev
  qcoro-qt6-dev nlohmann-json3-dev libsqlite3-dev libssl-dev libqrencode-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xxd libxcb1-dev xdotool imagemagick
  curl openssl zbar-tools nginx-light
  libzip-dev unzip sqlite3
  clang-16 libclang-rt-16-dev llvm-16 g++-mingw-w64-x86-64-posix
  fonts-liberation fonts-dejavu-core
)

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ -x scripts/fetch_fonts.sh ]; then
  scripts/fetch_fonts.sh
fi

# TILLORA_SETUP_BUILD=0 installs only (scripts/run.sh builds a tree of its own).
if [ "${TILLORA_SETUP_BUILD:-1}" != 0 ]; then
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  cmake -S . -B build -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache ${TILLORA_CMAKE_ARGS:-}
  cmake --build build -j "$(nproc)"
fi
