#!/usr/bin/env bash
# Runs a command on an X server of its own and passes on its exit code.
# xvfb-run -a picks a display by looking for a free lock file, so two tests
# started at the same moment can end up on one server and see each other's
# windows; here the server picks its display itself (-displayfd).
# Usage: xvfb_run.sh <width>x<height> <command> [arguments...]
set -euo pipefail
screen=$1
shift

work=$(mktemp -d)
server=
cleanup() {
  # Every step, whatever failed before it: a kill of a process that has
  # already exited fails, and under set -e that would end the clean-up and
  # leave the next ones (a stand-in on its port) running.
  set +e
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server accepts every cookie in its file, whatever display it names.
cookie=$(mcookie)
touch "$work/server" "$work/client"
xauth -q -f "$work/server" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -auth "$work/server" \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
display=
read -r -t 60 display <"$work/display" || true
if [ -z "$display" ]; then
  echo "xvfb_run: Xvfb did not start" >&2
  sed 's/^/  xvfb: /' "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$display XAUTHORITY=$work/client
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"

set +e
"$@"
rc=$?
set -e
exit "$rc"
