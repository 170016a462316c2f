# Shared by the screenshot scripts (sourced after `here` is set): a scratch folder that
# goes with the program and the window manager at exit, and the waits and keys both use.
# The sourcing script sets pid (the program) and wm (the window manager) as it starts them.

scratch=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "${wm:-}" ]; then kill "$wm" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
die() {
  echo "$0: $*" >&2
  exit 1
}

# wait_for DESCRIPTION COMMAND...: polls COMMAND for up to 30 seconds; on a timeout the
# screen is kept in TMPDIR to show what was in the way.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 1 150); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || die "the program ended while waiting for $what: $(cat "$scratch/zettora.log")"
    sleep 0.2
  done
  import -window root "${TMPDIR:-/tmp}/$(basename "$0" .sh)-timeout.png"
  die "timed out waiting for $what"
}
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort; }
has_new_window() { [ -n "$(comm -13 <(echo "$before") <(windows))" ]; }
keys() { xdotool type --delay 40 "$1"; }
