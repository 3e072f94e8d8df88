#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole suite there, as CI does after the plain run.
# A memory or lifetime fault, or undefined behaviour, fails the test it
# happens in. Run it before landing.
#
# TILLORA_BUILD_JOBS and TILLORA_BUILD_LOAD limit the build (ninja -j and -l),
# TILLORA_TEST_JOBS the tests run at once; all default to one per core. On a
# machine shared with others:
#   TILLORA_BUILD_JOBS=8 TILLORA_BUILD_LOAD=14 TILLORA_TEST_JOBS=6 scripts/sanitize.sh
# Extra arguments go to CTest (-R RunnerWindow, for one group).
set -euo pipefail
cd "$(dirname "$0")/.."
TILLORA_SETUP_BUILD=0 scripts/setup.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Trees in other folders (worktrees) share the cache's entries.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-asan -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DTILLORA_SANITIZE=ON -DTILLORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -- -j "${TILLORA_BUILD_JOBS:-$(nproc)}" ${TILLORA_BUILD_LOAD:+-l "$TILLORA_BUILD_LOAD"}

# detect_stack_use_after_return: a coroutine frame or awaiter that outlives
# the stack it points into is the fault this pass is here to catch.
# detect_leaks=0 for now: a test that ends while coroutines still wait (a
# sleep on its stopped clock, a turn never taken, a stalled stand-in reply, a
# database watch whose database closed) leaves their frames behind, and
# LeakSanitizer reports each of those. ASAN_OPTIONS=detect_leaks=1 turns it on.
export ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Reports name functions and lines through clang-16's own symbolizer.
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exec scripts/run_tests.sh build-asan "$@"
