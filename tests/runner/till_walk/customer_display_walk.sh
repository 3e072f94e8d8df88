#!/usr/bin/env bash
# Starts the real tillora_pos as a customer display for one cart, as the
# till's launch does (--customer-display <token> --tenant demo --locale ar),
# on an X display of its own against the stand-in cloud, and follows that
# cart from outside: lines added over the cart API appear, the basket stays
# while the cloud is away, and the emptied cart of the cloud that came back
# shows the welcome page again.
# Usage: customer_display_walk.sh <walk dir> <tillora_cloud> <port> <screenshot dir>
# Exits 77 (skipped) when Xvfb is missing.
set -euo pipefail
walk_dir=$1 cloud_bin=$2 port=$3 shots=$4

if ! command -v Xvfb >/dev/null; then
  echo "customer display walk skipped: Xvfb is needed (scripts/setup.sh installs it)"
  exit 77
fi
if [ -z "${TILL_WALK_IN_X:-}" ]; then
  TILL_WALK_IN_X=1 exec bash "$(dirname "$0")/../../support/xvfb_run.sh" 1920x1080 bash "$0" "$@"
fi

work=$(mktemp -d)
cloud=; display=
cleanup() {
  # Every step, whatever failed before it: a kill of a process that has
  # already exited fails, and under set -e that would end the clean-up and
  # leave the next ones (a stand-in on its port) running.
  set +e
  [ -n "$display" ] && kill "$display" 2>/dev/null
  [ -n "$cloud" ] && kill "$cloud" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING TILLORA_CUSTOMER_DISPLAY
export XDG_DATA_HOME=$work/data HOME=$work XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$shots"
chmod 700 "$XDG_RUNTIME_DIR"
token=walk-cart-1

step=start
fail() {
  echo "failed: customer display walk, step $step: $*" >&2
  import -window root "$shots/customer_display_walk_failed.png" 2>/dev/null &&
    echo "  screen: $shots/customer_display_walk_failed.png" >&2
  sed 's/^/  display: /' "$work/display.log" >&2 2>/dev/null || true
  sed 's/^/  log: /' "$XDG_DATA_HOME/com.corvath/Tillora/tillora-display-diagnostics.log" >&2 2>/dev/null || true
  sed 's/^/  cloud: /' "$work/cloud.log" >&2 2>/dev/null || true
  exit 1
}
# Polls a condition for up to `limit` tenths of a second (20 s unless given).
wait_for() {
  local limit=200
  if [ "$1" = --within ]; then limit=$2; shift 2; fi
  for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
  return 1
}
shoot() { import -window root "$shots/customer_display_walk_$1.png"; }
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n '2s/^[^(]*(\([0-9,]*\)).*/\1/p'; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# How many pixels of the screen have the colour of the quantity boxes and the
# item-count chip (0xEEF0FF): only the basket draws it.
basket_pixels() {
  import -window root -depth 8 "$work/screen.png"
  convert "$work/screen.png" -fill black +opaque "rgb(238,240,255)" -fill white -opaque "rgb(238,240,255)" \
    -format "%[fx:round(mean*w*h)]" info:
}
basket_shown() { [ "$(basket_pixels)" -gt 2000 ]; }
basket_gone() { [ "$(basket_pixels)" -lt 50 ]; }
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
alive() { kill -0 "$display" 2>/dev/null || fail "the display exited"; }
cart() {
  curl -sf -X "$1" "http://127.0.0.1:$port/api/v1/cart/$token$2" -H "Authorization: Bearer demo-cashier-token" \
    -H "X-Tenant: demo" -H "Content-Type: application/json" ${3:+-d "$3"} >/dev/null
}
start_cloud() {
  port_open && fail "port $port is taken (set TILLORA_WALK_CLOUD_PORT to another)"
  "$cloud_bin" --port "$port" >>"$work/cloud.log" 2>&1 &
  cloud=$!
  wait_for port_open || fail "the stand-in cloud did not listen on $port"
}
page=250,248,244

step=cloud
start_cloud

step=idle
"$walk_dir/tillora_pos" --customer-display "$token" --tenant demo --locale ar >"$work/display.log" 2>&1 &
display=$!
# Full screen: the page colour reaches the far corner of the screen.
wait_for pixel_is 1915 1075 "$page" || fail "the display did not cover the screen"
alive
# The welcome page fades in and its first slide's picture loads.
sleep 2
shoot 1_idle
basket_gone || fail "a basket shows for an empty cart"

step=basket
cart POST /items '{"product_id": 1, "qty": 2, "options": {"100": 1002, "101": 1011}}' || fail "the line was not added"
cart POST /items '{"product_id": 4, "qty": 1}' || fail "the second line was not added"
wait_for basket_shown || fail "the basket did not appear"
alive
sleep 3
shoot 2_basket

step=cloud-away
kill "$cloud"; wait "$cloud" 2>/dev/null || true; cloud=
sleep 5
basket_shown || fail "the basket went while the cloud was away"
alive

step=cloud-back
# The cloud comes back without the cart it had: the display reconnects and
# shows the empty cart's welcome page.
start_cloud
wait_for --within 900 basket_gone || fail "the display did not follow the cloud that came back"
alive
shoot 3_idle_again
echo "customer display walk: idle, basket, kept while the cloud was away, idle again"
