#!/usr/bin/env bash
# Runs the till on this machine against the stand-in restaurant cloud.
#
# The restaurant API address is a build setting, so the till is built into
# build-local/ with its address pointing at the stand-in on 127.0.0.1 (port
# TILLORA_CLOUD_PORT, 8787 unless set). The till keeps its saved data in
# build-local/user-data/, apart from any other till on the machine; delete
# that folder to start again from the restaurant code. Extra arguments go to
# the till.
#
# The update check asks a stand-in central API on 127.0.0.2 (port
# TILLORA_CENTRAL_PORT, 8786 unless set). It publishes no release unless
# TILLORA_CENTRAL_RELEASE names one ("1.0.1+15"); TILLORA_CENTRAL_MANDATORY=1
# makes that release mandatory.
set -euo pipefail
cd "$(dirname "$0")/.."
TILLORA_SETUP_BUILD=0 scripts/setup.sh

port="${TILLORA_CLOUD_PORT:-8787}"
central_port="${TILLORA_CENTRAL_PORT:-8786}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Another folder than build/: share the cache's entries all the same.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-local -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DTILLORA_BUILD_BENCH=OFF \
  -DTILLORA_TENANT_URL_TEMPLATE="http://127.0.0.1:${port}/api/v1" \
  -DTILLORA_CENTRAL_API_URL="http://127.0.0.2:${central_port}/api/v1" >/dev/null
cmake --build build-local -j "$(nproc)" --target tillora_pos app tillora_cloud

build-local/tests/cloud/tillora_cloud --port "$port" &
cloud=$!
central_args=(--central --port "$central_port")
if [ -n "${TILLORA_CENTRAL_RELEASE:-}" ]; then
  central_args+=(--release "$TILLORA_CENTRAL_RELEASE")
  [ "${TILLORA_CENTRAL_MANDATORY:-0}" = 1 ] && central_args+=(--mandatory)
fi
build-local/tests/cloud/tillora_cloud "${central_args[@]}" &
central=$!
trap 'kill "$cloud" "$central" 2>/dev/null || true' EXIT
for target in "127.0.0.1/$port/$cloud/cloud" "127.0.0.2/$central_port/$central/central"; do
  IFS=/ read -r host at pid what <<<"$target"
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/$host/$at") 2>/dev/null; then break; fi
    kill -0 "$pid" 2>/dev/null || { echo "run.sh: the stand-in $what did not start" >&2; exit 1; }
    sleep 0.1
  done
done

export XDG_DATA_HOME="$PWD/build-local/user-data"
mkdir -p "$XDG_DATA_HOME"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  xvfb-run -a -s "-screen 0 1920x1080x24" build-local/tillora_pos "$@"
else
  build-local/tillora_pos "$@"
fi
