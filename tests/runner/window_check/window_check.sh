#!/usr/bin/env bash
# Runs tillora_pos (from <probe dir>) on the X display given by xvfb-run and
# checks its window from the outside. Usage: window_check.sh <check> <probe dir>
# (tests/support/xvfb_run.sh gives each check a server of its own: on a shared
# one, the window named Tillora could be another check's.)
set -euo pipefail
check=$1
probe_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report=$work/report
export TILLORA_PROBE_REPORT=$report
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING

fail() { echo "failed: window check $check: $*" >&2; [ -f "$report" ] && sed 's/^/  report: /' "$report" >&2; exit 1; }

# Waits up to 20 s for a command to succeed.
wait_for() {
  for _ in $(seq 400); do "$@" && return 0; sleep 0.05; done
  return 1
}

case $check in
  no_app)
    mkdir "$work/bare"
    cp "$probe_dir/tillora_pos" "$work/bare/"
    set +e; "$work/bare/tillora_pos"; rc=$?; set -e
    [ "$rc" -eq 1 ] || fail "exit code $rc without an application, expected 1"
    exit 0 ;;
  refused)
    set +e; TILLORA_PROBE_REFUSE=1 "$probe_dir/tillora_pos" --one; rc=$?; set -e
    [ "$rc" -eq 1 ] || fail "exit code $rc when the application refuses, expected 1"
    grep -qx "argument $(printf %s --one | xxd -p)" "$report" || fail "argument missing"
    exit 0 ;;
  dpi96) dpi=96; expected="10 10 1280 720" ;;
  dpi120) dpi=120; expected="12 12 1600 900" ;;
  *) fail "unknown check" ;;
esac

# The screen's DPI as X desktops announce it (what Xft.dpi would say).
export QT_FONT_DPI=$dpi

arguments=(--customer-display "tök€n" --tenant "" $'bad\xff')
"$probe_dir/tillora_pos" "${arguments[@]}" &
pid=$!

window_info() { xwininfo -name Tillora 2>/dev/null; }
wait_for window_info >/dev/null || fail "no window named Tillora"
wait_for grep -q '^shown' "$report" || fail "the page was never shown"
# The page hears of its showing before the X server has mapped the window.
info=
mapped() { info=$(window_info) && grep -q 'Map State: IsViewable' <<<"$info"; }
wait_for mapped || fail "window not mapped"
field() { sed -n "s/^ *$1: *//p" <<<"$info" | head -n1; }
actual="$(field 'Absolute upper-left X') $(field 'Absolute upper-left Y') $(field Width) $(field Height)"
[ "$actual" = "$expected" ] || fail "window at x y w h = $actual, expected $expected"

grep -q '^first-paint window-visible=0 ' "$report" || fail "the page was painted first only after the window showed"
# Qt scales the page by the screen's ratio: the same 1280 x 720 in its own
# pixels at any DPI, so its scale was not put on top of the device rectangle.
grep -q '^first-paint .* size=1280x720$' "$report" || fail "the page is not 1280x720 in Qt's pixels"
first_paint=$(grep -n '^first-paint' "$report" | cut -d: -f1)
shown=$(grep -n '^shown' "$report" | head -n1 | cut -d: -f1)
[ "$first_paint" -lt "$shown" ] || fail "the window showed before the first frame"

expected_arguments=""
for argument in --customer-display "tök€n" --tenant "" ""; do
  expected_arguments+="argument $(printf %s "$argument" | xxd -p)"$'\n'
done
actual_arguments=$(grep '^argument' "$report")$'\n'
[ "$actual_arguments" = "$expected_arguments" ] || fail "arguments differ: $actual_arguments"

touch "$report.close"
set +e; wait "$pid"; rc=$?; set -e
[ "$rc" -eq 0 ] || fail "exit code $rc on close, expected 0"
echo "window check $check: ok ($actual)"
