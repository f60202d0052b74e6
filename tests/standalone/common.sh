# Shared by the standalone app's test scripts: a private home, JACK server
# and (when asked) X display, the app started and closed as a user would,
# and everything stopped again at the end.
#   source common.sh APP PROBE
# shellcheck shell=bash
set -euo pipefail

app="$1"; probe="$2"
name="OZO Vantrel Guitar"

work="$(mktemp -d)"
export HOME="$work/home"
settings="$HOME/.config/$name.settings"
mkdir -p "$HOME/.config"

# A private JACK server, so a user's own one is never touched.
export JACK_DEFAULT_SERVER="ozo-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jack_pid=""; app_pid=""; atoms_pid=""; xvfb_pid=""

cleanup() {
    [ -z "$app_pid" ] || kill -9 "$app_pid" 2>/dev/null || true
    [ -z "$atoms_pid" ] || kill "$atoms_pid" 2>/dev/null || true
    [ -z "$jack_pid" ] || kill "$jack_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo; echo "== $*"; }
die() { [ ! -f "$work/app.log" ] || cat "$work/app.log"; echo "$*"; exit 1; }

# The atoms a window manager would bring (there is none here).
start_wm_atoms() {
    "$probe" wm-atoms &
    atoms_pid=$!
    sleep 0.5
}

# A display of this script's own, to take away under the app.
start_private_display() {
    local fifo="$work/display"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    local number=""
    read -r number <"$fifo" || true
    [ -n "$number" ] || die "Xvfb did not start"
    export DISPLAY=":$number"
}

start_jack() {
    jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >>"$work/jackd.log" 2>&1 &
    jack_pid=$!
    if ! timeout 20 jack_wait --wait >/dev/null 2>&1; then
        cat "$work/jackd.log"; echo "the JACK server did not start"; exit 1
    fi
}

stop_jack() {
    kill "$jack_pid"; wait "$jack_pid" 2>/dev/null || true; jack_pid=""
}

start_app() {
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
}

# Waits until the app's log holds a line matching the pattern (20 s at most).
wait_for_log() {
    for _ in $(seq 200); do
        grep -q "$1" "$work/app.log" 2>/dev/null && return 0
        sleep 0.1
    done
    die "the app never said: $1"
}

# Waits for the app to end (20 s at most) and checks its exit status.
wait_for_exit() {
    local want="$1" rc=0
    for _ in $(seq 200); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && die "the app did not quit"
    wait "$app_pid" || rc=$?
    app_pid=""
    cat "$work/app.log"
    [ "$rc" -eq "$want" ] || die "the app exited with $rc, not $want"
}

# The window's close button, then an exit with the given status (0 unless told).
close_app() {
    local want=0
    if [ "${1:-}" = "--status" ]; then want="$2"; shift 2; fi
    "$probe" window "$name" "$@" --close
    wait_for_exit "$want"
}

# The app in a window, and time for it to settle.
wait_for_window() {
    "$probe" window "$name"
    sleep 1
}
