#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check_win32.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
