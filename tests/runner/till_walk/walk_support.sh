# What the walks of the real till share; sourced by a walk script with
# `walk_name` (its messages and screenshot names, e.g. "till_walk"), `walk`,
# `xdo`, `port`, `shots` and the display size set.
# Exits 77 (skipped) when Xvfb or xdotool is missing; otherwise the script
# runs again on an X display of its own, with a work folder for a home.

if ! command -v Xvfb >/dev/null || [ ! -x "$xdo" ]; then
  echo "${walk_name//_/ } skipped: Xvfb and xdotool are needed (scripts/setup.sh installs them)"
  exit 77
fi
if [ -z "${TILL_WALK_IN_X:-}" ]; then
  TILL_WALK_IN_X=1 exec bash "$(dirname "$0")/../../support/xvfb_run.sh" "$walk_screen" bash "$0" "${walk_args[@]}"
fi

work=$(mktemp -d)
cloud=; central=; till=
cleanup() {
  # Every step, whatever failed before it: a kill of a process that has
  # already exited fails, and under set -e that would end the clean-up and
  # leave the next ones (a stand-in on its port) running.
  set +e
  [ -n "$till" ] && kill "$till" 2>/dev/null
  [ -n "$cloud" ] && kill "$cloud" 2>/dev/null
  [ -n "$central" ] && kill "$central" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING
export XDG_DATA_HOME=$work/data HOME=$work XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$shots"
chmod 700 "$XDG_RUNTIME_DIR"
store=$XDG_DATA_HOME/com.corvath/Tillora

step=start
fail() {
  echo "failed: ${walk_name//_/ } $walk, step $step: $*" >&2
  import -window root "$shots/${walk_name}_${walk}_failed.png" 2>/dev/null &&
    echo "  screen: $shots/${walk_name}_${walk}_failed.png" >&2
  sed 's/^/  till: /' "$work/till.log" >&2 2>/dev/null || true
  sed 's/^/  cloud: /' "$work/cloud.log" >&2 2>/dev/null || true
  sed 's/^/  central: /' "$work/central.log" >&2 2>/dev/null || true
  sed 's/^/  diagnostics: /' "$store/tillora-diagnostics.log" >&2 2>/dev/null || true
  exit 1
}
# Polls a condition for up to 20 s.
wait_for() {
  for _ in $(seq 400); do "$@" && return 0; sleep 0.05; done
  return 1
}
shoot() { import -window root "$shots/${walk_name}_${walk}_$1.png"; }
# The colour of one screen pixel, as "r,g,b".
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n '2s/^[^(]*(\([0-9,]*\)).*/\1/p'; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
file_is() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
central_open() { (exec 3<>"/dev/tcp/127.0.0.2/$port") 2>/dev/null; }
alive() { kill -0 "$till" 2>/dev/null || fail "the till exited"; }
white=255,255,255 page=250,248,244 blue=61,78,245
