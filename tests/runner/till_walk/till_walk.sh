#!/usr/bin/env bash
# Walks the real till from the restaurant code to the shell on an X display of
# its own, against the stand-in cloud, typing and clicking as a cashier would.
# Usage: till_walk.sh <walk> <walk dir> <tillora_cloud> <port> <screenshot dir> <xdotool>
# The walks: english (the README's steps), arabic (the same after choosing
# Arabic on the first page), cloud_down (the stand-in stops once the branch
# picker shows: the first download fails, and Continue anyway opens the
# shell offline), update_gate (the english walk with a grace file written 73
# hours before the start and the stand-in central confirming a mandatory
# update: the shell shows the red banner, and a product tap on the empty cart
# is refused with the red notice and leaves the order as it was).
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
walk=$1 walk_dir=$2 cloud_bin=$3 port=$4 shots=$5 xdo=$6

walk_name=till_walk walk_screen=1920x1080 walk_args=("$@")
. "$(dirname "$0")/walk_support.sh"

step=cloud
port_open && fail "port $port is taken (set TILLORA_WALK_CLOUD_PORT to another)"
"$cloud_bin" --port "$port" >"$work/cloud.log" 2>&1 &
cloud=$!
wait_for port_open || fail "the stand-in cloud did not listen on $port"
if [ "$walk" = update_gate ]; then
  step=central
  central_open && fail "port $port on 127.0.0.2 is taken"
  "$cloud_bin" --central --port "$port" --release 1.0.1+15 --mandatory >"$work/central.log" 2>&1 &
  central=$!
  wait_for central_open || fail "the stand-in central did not listen on 127.0.0.2:$port"
  # The grace period of this build started 73 hours ago: past its 72.
  mkdir -p "$store"
  printf '{"started_at":"%s","for_build":14}' "$(date -u -d '73 hours ago' +%Y-%m-%dT%H:%M:%S.000Z)" \
    >"$store/tillora_update_grace"
fi

step=restaurant-code
# The till's window is 1280x720 at (10, 10); clicks are in its coordinates,
# pixels in the screen's.
"$walk_dir/tillora_pos" >"$work/till.log" 2>&1 &
till=$!
find_window() { wid=$("$xdo" search --onlyvisible --name '^Tillora$' 2>/dev/null | head -n1); [ -n "$wid" ]; }
wait_for find_window || fail "no window named Tillora"
wait_for pixel_is 699 460 "$white" || fail "the code field was never drawn"
if [ "$walk" = arabic ]; then
  step=language
  # The language button at the card's top, then Arabic in its dialog; the
  # page turns right to left, its scroll bar on the left.
  "$xdo" mousemove --window "$wid" 776 91 click 1
  wait_for pixel_is 800 326 "$blue" || fail "the language dialog did not open"
  shoot 0_language
  "$xdo" mousemove --window "$wid" 640 395 click 1
  wait_for file_is "$store/tillora_locale" ar || fail "Arabic was not saved"
  right_to_left() { pixel_is 1285 300 "$page" && ! pixel_is 15 300 "$page"; }
  wait_for right_to_left || fail "the page did not turn right to left"
  step=restaurant-code
fi
"$xdo" mousemove --window "$wid" 633 450 click 1
"$xdo" type --delay 20 demo
shoot 1_restaurant_code
"$xdo" key Return
wait_for file_is "$store/tillora_tenant" demo || fail "the restaurant code was not saved"
alive

step=sign-in
# The sign-in button where the code field was.
wait_for pixel_is 699 460 "$blue" || fail "the sign-in page did not show"
"$xdo" type --delay 20 cashier
"$xdo" key Tab
"$xdo" type --delay 20 demo-pass
shoot 2_sign_in
"$xdo" key Return
# The quick-PIN offer covers the page; it is skipped.
wait_for pixel_is 488 158 "$white" || fail "no quick-PIN offer after signing in"
shoot 3_quick_pin
"$xdo" key Escape
alive

step=branch
# The first branch card, on the plain page once the offer has gone.
picker_shown() { pixel_is 844 410 "$white" && pixel_is 699 460 "$white" && pixel_is 488 158 "$page"; }
wait_for picker_shown || fail "the branch picker did not show"
shoot 4_branch
if [ "$walk" = cloud_down ]; then
  kill "$cloud"
  wait "$cloud" 2>/dev/null || true
  cloud=
  port_open && fail "the stand-in cloud still listens"
fi
"$xdo" mousemove --window "$wid" 639 400 click 1
wait_for file_is "$store/tillora_branch" 1 || fail "the branch was not saved"
alive

step=first-download
if [ "$walk" = cloud_down ]; then
  # The error box (its pink) above Retry, with Continue anyway under them.
  wait_for pixel_is 660 395 253,232,232 || fail "the first download did not fail"
  shoot 5_download_failed
  [ ! -f "$store/initdl_demo_1.flag" ] || fail "a failed download was marked done"
  if grep -q "Negative sizes" "$store/tillora-diagnostics.log" 2>/dev/null; then
    fail "Qt warned about the error box's layout: $(grep -m1 'Negative sizes' "$store/tillora-diagnostics.log")"
  fi
  "$xdo" mousemove --window "$wid" 640 526 click 1
else
  wait_for test -f "$store/initdl_demo_1.flag" || fail "the first download did not finish"
fi

step=shell
# The shell's top bar.
wait_for pixel_is 900 40 "$white" || fail "the shell did not show"
shoot 6_shell
alive
if [ "$walk" = update_gate ]; then
  step=update-banner
  # The red strip at the top of the page column, right of the menu.
  wait_for pixel_is 1200 120 208,59,59 || fail "no red update banner"
  shoot 7_update_banner
  grep -q "update-check: build 15 available (running 14)" "$store/tillora-diagnostics.log" ||
    fail "the till did not note the mandatory build"
  alive
  step=register
  # Point of Sale on the home page, then a search for one product.
  "$xdo" mousemove --window "$wid" 173 349 click 1
  search_shown() { pixel_is 470 187 "$white"; }
  wait_for search_shown || fail "the register did not show"
  shoot 8_register
  "$xdo" mousemove --window "$wid" 452 177 click 1
  "$xdo" type --delay 20 water
  # The Water tile's white card.
  wait_for pixel_is 250 250 "$white" || fail "no tile for the search"
  sleep 0.5
  shoot 9_search
  step=refused-sale
  # The order card (items and total) before and after the tap.
  order_card() { import -window root -crop 380x110+880+158 -depth 8 rgb:- | md5sum; }
  before=$(order_card)
  "$xdo" mousemove --window "$wid" 171 274 click 1
  # The red notice at the foot of the page.
  wait_for pixel_is 781 679 208,59,59 || fail "no refusal notice"
  sleep 1
  shoot 10_refused
  [ "$(order_card)" = "$before" ] || fail "the tap changed the order: a sale started"
  alive
fi
echo "till walk $walk: restaurant code, sign-in, branch, first download and shell reached"
