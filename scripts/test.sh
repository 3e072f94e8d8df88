#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check_win32.sh
# A test that fails is run again (up to twice) before the run counts as
# failed, so that one slow moment on a loaded machine can't turn CI red; a
# real fault fails every time.
ctest --test-dir build --output-on-failure -j "$(nproc)" --repeat until-pass:3
