#!/usr/bin/env bash
# Sets up, builds and starts the till.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/tillora_pos "$@"
fi
exec build/tillora_pos "$@"
