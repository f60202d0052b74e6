#!/usr/bin/env bash
# The standalone app as a guitarist runs it, headless: an X display (Xvfb),
# a JACK server on its dummy driver, the app started on it, a tone played
# through it and measured, its window photographed and closed, and what it
# remembered read back.
#   session.sh APP PROBE RENDER SNAPSHOT_DIR
set -euo pipefail

app="$1"; probe="$2"; render="$3"; snapshots="$4"
name="OZO Vantrel Guitar"

work="$(mktemp -d)"
export HOME="$work/home"
settings="$HOME/.config/$name.settings"
mkdir -p "$HOME/.config" "$snapshots"

# A private JACK server, so a user's own one is never touched.
export JACK_DEFAULT_SERVER="ozo-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jack_pid=""; app_pid=""; atoms_pid=""

cleanup() {
    [ -z "$app_pid" ] || kill -9 "$app_pid" 2>/dev/null || true
    [ -z "$atoms_pid" ] || kill "$atoms_pid" 2>/dev/null || true
    [ -z "$jack_pid" ] || kill "$jack_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo; echo "== $*"; }

start_jack() {
    jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    if ! timeout 20 jack_wait --wait >/dev/null 2>&1; then
        cat "$work/jackd.log"; echo "the JACK server did not start"; exit 1
    fi
}

start_app() {
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
}

# The window's close button, then a clean exit within 20 s.
close_app() {
    "$probe" window "$name" "$@" --close
    for _ in $(seq 200); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        cat "$work/app.log"; echo "the app did not quit when its window was closed"; exit 1
    fi
    local rc=0
    wait "$app_pid" || rc=$?
    app_pid=""
    cat "$work/app.log"
    [ "$rc" -eq 0 ] || { echo "the app exited with $rc"; exit 1; }
}

step "The display: the atoms a window manager would bring (there is none here)"
"$probe" wm-atoms &
atoms_pid=$!
sleep 0.5

step "JACK on its dummy driver, 48 kHz"
start_jack

step "First run at defaults: JACK chosen in the audio settings, input unmuted"
"$probe" settings "$settings" --jack --unmute
start_app
"$probe" tone "$name" 1000:0 3121:-1.5 --tolerance 0.1
close_app --screenshot "$snapshots/standalone.png"
grep -q "^Audio: JACK" "$work/app.log"
"$probe" check-settings "$settings" --state-out "$work/kept.state"

step "The pedal it kept is a state the plug-in reads"
"$render" --set OUT_GAIN=-6 --state-out "$work/quiet.state" --out-dir "$work/demo" >/dev/null
"$render" --state-in "$work/kept.state" "$work/demo/demo-in.wav" | grep "^Settings"

step "Second run: a saved pedal with OUT_GAIN at -6 dB comes back"
"$probe" settings "$settings" --state "$work/quiet.state"
start_app
"$probe" tone "$name" 1000:-6 --tolerance 0.1
close_app

step "A first start with no audio device: the app starts, says so, and mutes the input"
kill "$jack_pid"; wait "$jack_pid" 2>/dev/null || true; jack_pid=""
if [ -e /proc/asound/cards ] && grep -q '[0-9] \[' /proc/asound/cards; then
    echo "skipped: this machine has a sound card, so there is always a device"
    exit 0
fi
rm -f "$settings"
start_app
close_app --screenshot "$snapshots/standalone-no-device.png"
grep -q "^Audio: No audio device" "$work/app.log"
grep -q 'name="shouldMuteInput" val="1"' "$settings" || { cat "$settings"; echo "the input was not muted on a first start"; exit 1; }

echo; echo "standalone session: all steps passed"
