#!/usr/bin/env bash
# Runs every test of a build tree under CTest.
# A test that fails is run again (up to twice) before the run counts as
# failed, so that one slow moment on a loaded machine can't turn CI red; a
# real fault fails every time. So that an intermittent fault is seen and mended
# rather than absorbed, the run ends with every test that passed only on a
# rerun and the first failure line of its first run.
# Usage: scripts/run_tests.sh <build dir> [more ctest arguments]
# TILLORA_TEST_JOBS sets how many tests run at once (default: one per core).
set -euo pipefail
build=$1
shift
log=$build/Testing/ctest_output.log
mkdir -p "$(dirname "$log")"

set +e
ctest --test-dir "$build" --output-on-failure -j "${TILLORA_TEST_JOBS:-$(nproc)}" \
  --repeat until-pass:3 "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
set -e

# Reads CTest's output: a result line per run ("3/40 Test #3: Name ...
# ***Failed  1.2 sec"), a failed run's output after it, "Start" lines between.
awk '
  function strong(line) {
    return line ~ /: Failure$/ || line ~ /^\[  FAILED  \]/ || line ~ /ERROR: [A-Za-z]*Sanitizer/ ||
           line ~ /runtime error:/ || line ~ /^Failed$/ || line ~ /^failed: /
  }
  /^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: / {
    name = $0
    sub(/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: /, "", name)
    sub(/ .*/, "", name)
    current = ""
    if ($0 ~ /\*\*\*Skipped/ || $0 ~ /\*\*\*Not Run/)
      next
    if ($0 !~ /\*\*\*/) {
      if (name in reason)
        rerun[name] = 1
      next
    }
    if (!(name in reason)) {
      why = $0
      sub(/.*\*\*\*/, "", why)
      sub(/ +[0-9.]+ sec.*/, "", why)
      reason[name] = why
      order[++count] = name
      current = name
      pending = 0
    }
    next
  }
  /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { current = ""; next }
  current != "" {
    if (pending && $0 != "") {
      line[current] = line[current] " " $0
      pending = 0
    } else if (!(current in line) && strong($0)) {
      line[current] = $0
      pending = ($0 ~ /: Failure$/)
    } else if (!(current in fallback) && tolower($0) ~ /fail|error/) {
      fallback[current] = $0
    }
  }
  END {
    found = 0
    for (i = 1; i <= count; i++) {
      name = order[i]
      if (!(name in rerun))
        continue
      if (!found)
        print "\nPassed only on a rerun (intermittent faults to mend):"
      found = 1
      first = (name in line) ? line[name] : (name in fallback) ? fallback[name] : "(no failure line in its output)"
      gsub(/^[ \t]+/, "", first)
      printf "  %s (%s): %s\n", name, reason[name], first
    }
    if (!found)
      print "\nNo test passed only on a rerun."
  }
' "$log"
exit "$rc"
