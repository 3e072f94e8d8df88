#!/usr/bin/env bash
# Sets up, builds and runs every test (scripts/run_tests.sh reruns a failing
# test up to twice and lists every test that passed only on a rerun).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/run_tests.sh build
